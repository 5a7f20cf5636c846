/*
 * Checks that player settings keep their values, types and change notices through the static
 * PlayerPrefs facade, and that the SQLite store behind it withstands reopening, a full disk and a
 * killed writer. Facade calls go to whichever store SetStore installed last, so tests that install
 * one hand back nullptr at the end and leave no state to the next. Used directly, the SQLite store
 * throws when a change fails; through the facade the same failure becomes an error in the log and
 * the caller goes on. Files live in a TempDir of the test's own.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "runtime/prefs/memory_store.h"
#include "runtime/prefs/opening_store.h"
#include "runtime/prefs/sqlite_store.h"
#include "tests/support/prefs/full_disk_vfs.h"

using engine::PlayerPrefs;
using engine::PrefValue;
using runtime::SqlitePlayerPrefsStore;

namespace {

class TempDir {
 public:
  TempDir() {
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart.
    _path = std::filesystem::temp_directory_path() /
            ("h3prefs_" + std::to_string(::getpid()) + "_" + std::to_string(_counter++));
    // Process ids are reused, so a folder left by a killed run could carry the same name; its old
    // database must not leak into this test.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempDir() { std::filesystem::remove_all(_path); }
  const std::filesystem::path& path() const { return _path; }

 private:
  static inline int _counter = 0;
  std::filesystem::path _path;
};

// The facade's behaviour must not depend on which store is installed.
enum class Kind { Memory, Sqlite };

class FacadeTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Memory) {
      PlayerPrefs::SetStore(std::make_shared<runtime::MemoryPlayerPrefsStore>());
    } else {
      PlayerPrefs::SetStore(std::make_shared<SqlitePlayerPrefsStore>(SqlitePlayerPrefsStore::DefaultFile(_dir.path())));
    }
  }
  // Runs before _dir is destroyed, so the facade lets go of the store before the folder holding
  // its file is removed.
  void TearDown() override { PlayerPrefs::SetStore(nullptr); }
  TempDir _dir;
};

TEST_P(FacadeTest, DefaultsTypesHasAndDelete) {
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");
  EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

  PlayerPrefs::SetInt("FirstStart", 1);
  PlayerPrefs::SetFloat("volume", 0.1f);
  // The length is given because the text holds a zero byte: four Cyrillic letters of two bytes
  // each in UTF-8, the zero and the z make 10. A store that treats it as a C string would lose the
  // z.
  PlayerPrefs::SetString("name", std::string("Тест\0z", 10));
  // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
  // literal.
  PlayerPrefs::SetInt("big", -2147483647 - 1);
  EXPECT_EQ(PlayerPrefs::GetInt("FirstStart"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), std::string("Тест\0z", 10));
  EXPECT_EQ(PlayerPrefs::GetInt("big"), -2147483647 - 1);

  // A key keeps the type it was last set with; reading it as another type gives the default.
  EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("FirstStart", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("FirstStart", "x"), "x");
  // Setting a key again may change its type: from here on the int read gets its default and the
  // text read the value.
  PlayerPrefs::SetString("FirstStart", "now text");
  EXPECT_EQ(PlayerPrefs::GetInt("FirstStart", 9), 9);
  EXPECT_EQ(PlayerPrefs::GetString("FirstStart"), "now text");

  PlayerPrefs::DeleteKey("FirstStart");
  EXPECT_FALSE(PlayerPrefs::HasKey("FirstStart"));
  EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
  // Deleting a key that does not exist is no error.
  PlayerPrefs::DeleteKey("never-there");
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
  PlayerPrefs::Save();
}

TEST_P(FacadeTest, ChangeListenersHearSetDeleteAndDeleteAll) {
  std::vector<std::pair<std::string, std::optional<PrefValue>>> heard;
  int id = PlayerPrefs::AddChangeListener(
      [&](const std::string& k, const std::optional<PrefValue>& v) { heard.emplace_back(k, v); });
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "x");
  PlayerPrefs::DeleteKey("a");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::RemoveChangeListener(id);
  PlayerPrefs::SetInt("c", 3);
  // A deletion is heard as the key with no value, DeleteAll as one call with an empty key rather
  // than one per key. The later set of "c" is missing because the listener was removed before it.
  const std::vector<std::pair<std::string, std::optional<PrefValue>>> expected = {
      {"a", PrefValue(1)}, {"b", PrefValue(std::string("x"))}, {"a", std::nullopt}, {"", std::nullopt}};
  EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(Stores, FacadeTest, ::testing::Values(Kind::Memory, Kind::Sqlite));

TEST(PlayerPrefsTest, WithoutAStoreUsesMemory) {
  PlayerPrefs::SetStore(nullptr);
  PlayerPrefs::SetInt("k", 5);
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 5);
  EXPECT_NE(PlayerPrefs::store(), nullptr);
  // Dropping the store drops the memory one made on demand too, so "k" must be gone afterwards.
  PlayerPrefs::SetStore(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

TEST(SqliteStoreTest, ValuesSurviveReopen) {
  TempDir dir;
  const auto file = SqlitePlayerPrefsStore::DefaultFile(dir.path());
  {
    // The inner block closes this store before the file is opened again, so the values read below
    // come from disk and not from a live connection.
    SqlitePlayerPrefsStore store(file);
    store.Set("int", 42);
    store.Set("float", 3.25f);
    store.Set("text", std::string("{\"json\":1}"));
    store.Set("gone", 1);
    store.Delete("gone");
    store.Set("int", 43);
  }
  SqlitePlayerPrefsStore store(file);
  EXPECT_EQ(store.Get("int"), PrefValue(43));
  EXPECT_EQ(store.Get("float"), PrefValue(3.25f));
  EXPECT_EQ(store.Get("text"), PrefValue(std::string("{\"json\":1}")));
  EXPECT_FALSE(store.Has("gone"));
  EXPECT_EQ(store.Get("gone"), std::nullopt);
}

TEST(SqliteStoreTest, OpenFailuresAreClear) {
  TempDir dir;
  const auto missingFolder = dir.path() / "no" / "prefs.sqlite3";
  try {
    SqlitePlayerPrefsStore store(missingFolder);
    FAIL() << "opened a database in a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missingFolder.string()), std::string::npos) << e.what();
  }
  const auto garbage = dir.path() / "garbage.sqlite3";
  // The stream is a temporary, closed at the end of this statement, so all 8192 bytes are in the
  // file before the store tries to open it. They do not start with an SQLite header.
  std::ofstream(garbage) << std::string(8192, 'x');
  EXPECT_THROW(SqlitePlayerPrefsStore store(garbage), std::runtime_error);
}

// Runs a change that must fail for lack of space, and checks that the message names both the
// database file and SQLite's own reason. Another type of exception is not caught here and fails
// the calling test.
void ExpectFull(const std::function<void()>& change, const std::filesystem::path& file, const char* what) {
  try {
    change();
    ADD_FAILURE() << what << " succeeded on a full disk";
  } catch (const std::runtime_error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_NE(text.find("database or disk is full"), std::string::npos) << text;
  }
}

TEST(SqliteStoreTest, AFullDiskRefusesTheChangeAndKeepsWhatWasStored) {
  TempDir dir;
  const auto file = SqlitePlayerPrefsStore::DefaultFile(dir.path());
  // Declared ahead of the stores, so it is in place before they open and, as locals are destroyed
  // in reverse order, outlives them.
  testkit::FullDiskVfs disk;
  {
    SqlitePlayerPrefsStore store(file);
    store.Set("kept", 1);
    store.Set("text", std::string("stored before"));
    disk.SetFull(true);
    ExpectFull([&] { store.Set("kept", 2); }, file, "Set");
    // Larger than SQLite's biggest page of 65536 bytes, so this value needs several pages, unlike
    // the small change before it.
    ExpectFull([&] { store.Set("new", std::string(100000, 'x')); }, file, "Set");
    ExpectFull([&] { store.Delete("kept"); }, file, "Delete");
    ExpectFull([&] { store.DeleteAll(); }, file, "DeleteAll");
    EXPECT_GT(disk.refusedWrites(), 0);
    EXPECT_NO_THROW(store.Flush());
    EXPECT_EQ(store.Get("kept"), PrefValue(1));  // reads go on
    EXPECT_FALSE(store.Has("new"));
    disk.SetFull(false);
    store.Set("after", 3);  // space is back: writing works again
  }
  disk.SetFull(true);
  // Creating a store has to write as well, so the constructor itself must throw and name the new
  // file, not the one used above.
  ExpectFull([&] { SqlitePlayerPrefsStore fresh(dir.path() / "fresh.sqlite3"); }, dir.path() / "fresh.sqlite3",
             "opening a new store");
  disk.SetFull(false);
  // Reopening shows what really reached the file: the four refused changes left no trace, while
  // the one made after space came back is there.
  SqlitePlayerPrefsStore reopened(file);
  EXPECT_EQ(reopened.Get("kept"), PrefValue(1));
  EXPECT_EQ(reopened.Get("text"), PrefValue(std::string("stored before")));
  EXPECT_FALSE(reopened.Has("new"));
  EXPECT_EQ(reopened.Get("after"), PrefValue(3));
}

TEST(PlayerPrefsTest, AFailingStoreIsLoggedAndNeverThrows) {
  TempDir dir;
  testkit::FullDiskVfs disk;
  PlayerPrefs::SetStore(std::make_shared<SqlitePlayerPrefsStore>(SqlitePlayerPrefsStore::DefaultFile(dir.path())));
  PlayerPrefs::SetInt("FirstStart", 0);
  PlayerPrefs::SetString("UserInformation", "stored profile");
  std::vector<std::string> errors;
  const int logId = engine::Debug::AddListener([&](engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Error) errors.push_back(text);
  });
  int changes = 0;
  const int changeId = PlayerPrefs::AddChangeListener([&](const std::string&, const auto&) { ++changes; });

  disk.SetFull(true);
  EXPECT_NO_THROW(PlayerPrefs::SetInt("FirstStart", 1));
  EXPECT_NO_THROW(PlayerPrefs::SetString("Mission", "2"));
  EXPECT_NO_THROW(PlayerPrefs::DeleteKey("UserInformation"));
  EXPECT_NO_THROW(PlayerPrefs::DeleteAll());
  EXPECT_NO_THROW(PlayerPrefs::Save());
  EXPECT_EQ(changes, 0) << "listeners heard changes that were not made";
  // One error each for SetInt, SetString, DeleteKey and DeleteAll; Save adds none.
  ASSERT_EQ(errors.size(), 4u);
  // rfind with position 0 matches only at the start of the text, so this checks the prefix.
  EXPECT_EQ(errors[0].rfind("PlayerPrefs.SetInt(\"FirstStart\") failed: stored settings ", 0), 0u) << errors[0];
  EXPECT_NE(errors[3].find("PlayerPrefs.DeleteAll failed"), std::string::npos) << errors[3];
  for (const auto& e : errors) EXPECT_NE(e.find("database or disk is full"), std::string::npos) << e;
  // The default 5 differs from the stored 0, so a read that fell back to the default would show.
  EXPECT_EQ(PlayerPrefs::GetInt("FirstStart", 5), 0);
  EXPECT_EQ(PlayerPrefs::GetString("UserInformation"), "stored profile");
  EXPECT_FALSE(PlayerPrefs::HasKey("Mission"));

  disk.SetFull(false);
  PlayerPrefs::SetInt("FirstStart", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("FirstStart"), 1);
  // Only the set that succeeded is counted; the four refused ones never reached the listener.
  EXPECT_EQ(changes, 1);
  PlayerPrefs::RemoveChangeListener(changeId);
  engine::Debug::RemoveListener(logId);
  // Releases the store while the disk and the folder, both locals of this test, still exist.
  PlayerPrefs::SetStore(nullptr);
}

// A setting asked for while the database is still opening waits for it: it is neither read from
// nor written to a store in memory that the real one then replaces.
TEST(PlayerPrefsTest, CallsDuringTheOpeningWaitForTheRealStore) {
  std::promise<std::shared_ptr<engine::IPlayerPrefsStore>> opened;
  PlayerPrefs::SetStore(std::make_shared<runtime::OpeningPlayerPrefsStore>(opened.get_future().share()));
  // The async policy forces a second thread. A deferred call would run only inside get(), and the
  // wait below would not report a timeout.
  auto early = std::async(std::launch::async, [] {
    PlayerPrefs::SetInt("Sound", -80);
    return PlayerPrefs::GetString("UserInformation");
  });
  EXPECT_EQ(early.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout)
      << "a call went on before the store was open";
  auto real = std::make_shared<runtime::MemoryPlayerPrefsStore>();
  // Filled before the promise is fulfilled, because the waiting thread may read the profile the
  // moment it is released.
  real->Set("UserInformation", std::string("stored profile"));
  opened.set_value(real);
  EXPECT_EQ(early.get(), "stored profile");
  EXPECT_EQ(real->Get("Sound"), PrefValue(-80));
  PlayerPrefs::SetStore(nullptr);
}

TEST(PlayerPrefsTest, AnOpeningThatFailedIsLoggedAndGivesDefaults) {
  std::promise<std::shared_ptr<engine::IPlayerPrefsStore>> opened;
  // The failure is already in the future when the store is installed, so the calls below have
  // nothing to wait for.
  opened.set_exception(std::make_exception_ptr(std::runtime_error("stored settings /x: disk is full")));
  PlayerPrefs::SetStore(std::make_shared<runtime::OpeningPlayerPrefsStore>(opened.get_future().share()));
  std::vector<std::string> errors;
  const int logId = engine::Debug::AddListener([&](engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Error) errors.push_back(text);
  });
  EXPECT_EQ(PlayerPrefs::GetInt("FirstStart", 7), 7);
  EXPECT_NO_THROW(PlayerPrefs::SetInt("FirstStart", 1));
  engine::Debug::RemoveListener(logId);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("disk is full"), std::string::npos) << errors.back();
  PlayerPrefs::SetStore(nullptr);
}

// Every value the writer acknowledged is there after the writer is killed at an arbitrary point.
TEST(SqliteStoreTest, AcknowledgedValuesSurviveAKilledWriter) {
  TempDir dir;
  const auto file = SqlitePlayerPrefsStore::DefaultFile(dir.path());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    try {
      // Opened after the fork, because an SQLite connection must not be carried into a child
      // process.
      SqlitePlayerPrefsStore store(file);
      for (int i = 0; i < 100000; ++i) {
        const std::string key = "k" + std::to_string(i);
        // The types take turns: k3 holds the int 3, k4 the float 1.0 and k5 the text "v5". The
        // check at the end rebuilds the same values.
        switch (i % 3) {
          case 0: store.Set(key, i); break;
          case 1: store.Set(key, static_cast<float>(i) / 4); break;
          default: store.Set(key, "v" + std::to_string(i)); break;
        }
        // The index is sent only once Set has returned, which makes it the acknowledgement. _exit
        // leaves without running the parent's test code or destructors in the child.
        if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(3);
      }
    } catch (...) { ::_exit(2); }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  // All 100000 indexes would take 400000 bytes, more than a Linux pipe holds by default, so the
  // writer cannot finish before it is killed.
  const int wanted = 300;
  // With the parent's own write end closed, read returns 0 if the writer dies early, and the loop
  // ends instead of hanging.
  int acknowledged = 0, last = -1;
  while (acknowledged < wanted && ::read(pipeFds[0], &last, sizeof last) == sizeof last) ++acknowledged;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeFds[0]);
  ASSERT_EQ(acknowledged, wanted) << "writer stopped early, status " << status;
  // Confirms that the signal ended the writer, not one of its own exits.
  ASSERT_TRUE(WIFSIGNALED(status));

  SqlitePlayerPrefsStore store(file);
  for (int i = 0; i < acknowledged; ++i) {
    const std::string key = "k" + std::to_string(i);
    const PrefValue expected = i % 3 == 0   ? PrefValue(i)
                               : i % 3 == 1 ? PrefValue(static_cast<float>(i) / 4)
                                            : PrefValue("v" + std::to_string(i));
    ASSERT_EQ(store.Get(key), expected) << key;
  }
}

}  // namespace
