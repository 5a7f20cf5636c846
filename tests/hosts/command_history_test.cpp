// The history file of the terminal: kept between runs, bounded, readable by its owner only.
#include "hosts/companion/command_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using companion::CommandHistory;

// The folder name holds only the process id, so tests run in one process share the path; deleting
// it in TearDown is what gives the next test an empty history.
class CommandHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(_dir); }
  void TearDown() override { fs::remove_all(_dir); }
  // A file that can't be opened reads as an empty string, the same as an empty file.
  std::string Text() const {
    std::ifstream in(_file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path _dir = fs::temp_directory_path() / ("companion-history-" + std::to_string(::getpid()));
  // Built from _dir, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path _file = CommandHistory::DefaultFile(_dir);
};

TEST_F(CommandHistoryTest, EntriesSurviveARestartWithoutRepeatsOrBlanks) {
  {
    CommandHistory history(_file);
    EXPECT_TRUE(history.Load().empty());
    // Three of the seven are kept: the second "press 3" repeats its neighbour, two are blank and
    // one spans two lines. The last "press 3" stays because "type 1 ivan" comes between.
    for (const char* e : {"press 3", "press 3", "  ", "", "type 1 ivan", "two\nlines", "press 3"}) history.Append(e);
  }
  EXPECT_EQ(Text(), "press 3\ntype 1 ivan\npress 3\n");
  struct stat st {};
  ASSERT_EQ(::stat(_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CommandHistory again(_file);
  EXPECT_EQ(again.Load(), (std::vector<std::string>{"press 3", "type 1 ivan", "press 3"}));
  again.Append("press 3");  // the last entry of the file counts as the last one typed
  again.Append("back");
  EXPECT_EQ(Text(), "press 3\ntype 1 ivan\npress 3\nback\n");
}

TEST_F(CommandHistoryTest, ALongFileIsCutToItsNewestEntries) {
  {
    std::ofstream out(_file);
    for (int i = 0; i < 10; ++i) out << "wait " << i << "\n";
  }
  CommandHistory history(_file, 4);
  EXPECT_EQ(history.Load(), (std::vector<std::string>{"wait 6", "wait 7", "wait 8", "wait 9"}));
  // Nothing was appended, so Load itself must have cut the file on disk.
  EXPECT_EQ(Text(), "wait 6\nwait 7\nwait 8\nwait 9\n");
  EXPECT_FALSE(fs::exists(_file.string() + ".tmp"));
}

TEST_F(CommandHistoryTest, AnUnwritableFolderLosesTheHistoryNotTheRun) {
  // SetUp creates only _dir, so the parent folder "missing" doesn't exist and neither call may
  // create it.
  CommandHistory history(_dir / "missing" / ".companion_history");
  EXPECT_TRUE(history.Load().empty());
  history.Append("press 3");
  EXPECT_FALSE(fs::exists(_dir / "missing"));
}

}  // namespace
