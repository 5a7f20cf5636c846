// The companion executable with the testers' tools: the console opened by its key lists an
// error logged before it opened, in the error colour, and no secret; the administrator panel
// beside it changes the signed-in profile on the reference server. Without the option there is
// no console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

using e2e::json;

// The texts of the console rows in every dump, in order.
std::vector<std::string> ConsoleRows(const std::vector<json>& trace) {
  std::vector<std::string> rows;
  for (auto& screen : e2e::All(trace, "screen"))
    for (auto& c : screen["controls"])
      if (c.value("path", "").rfind("Console/Screen/List/", 0) == 0) rows.push_back(c.value("text", ""));
  return rows;
}

class ConsoleEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override {
    withNotifications = true;
    StartServer();
  }
};

TEST_F(ConsoleEndToEnd, TheKeyOpensTheConsoleWithEarlierErrorsAndTheAdminPanelChangesTheProfile) {
  std::string script = std::string(e2e::kSignUp) + R"(expect Добро пожаловать!
wait 1
popup hide
until popup SpringPopup 20
wait 1
popup hide
key F12
until view Console
wait 2
dump
)";
  // Back through the older pages to the start of the run.
  for (int i = 0; i < 150; ++i) script += "press Console/Screen/Buttons/Older\ndump\n";
  script += R"(type Console/Screen/Admin/Level 7
press Console/Screen/Admin/SetLevel
until popup LevelUp 20
press Console/Screen/Admin/SetBonus
wait 2
quit
)";
  const auto run = RunScript(script, "--testers");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto rows = ConsoleRows(run.trace);
  ASSERT_FALSE(rows.empty());
  // Only the rows in sight exist: the viewport of the content holds two.
  const auto screens = e2e::All(run.trace, "screen");
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(ConsoleRows({screens.front()}).size(), 2u);
  bool errorListed = false;
  for (auto& row : rows)
    errorListed |= row.rfind("<color=#CD4239>[", 0) == 0 &&
                   row.find("]:При десериализации TesmarGroup.Notifications.SometimesShowing") != std::string::npos;
  EXPECT_TRUE(errorListed);
  for (auto& row : rows) {
    EXPECT_EQ(row.find("Zv3zdочка-42"), std::string::npos) << row;
    EXPECT_EQ(row.find(Config().value("client_secret", "")), std::string::npos) << row;
    EXPECT_EQ(row.find(Config().value("admin_password", "")), std::string::npos) << row;
    EXPECT_EQ(row.find("<color=#FFC65B>"), std::string::npos) << "a warning was listed: " << row;
  }
  EXPECT_EQ(run.traceText.find(Config().value("admin_password", "")), std::string::npos);
  // The administrator's requests, and the profile refreshed with the new level.
  ASSERT_FALSE(e2e::Requests(run.trace, "/api/admin/setlevel").empty());
  EXPECT_EQ(e2e::Requests(run.trace, "/api/admin/setlevel").back().value("status", 0), 200);
  EXPECT_EQ(e2e::Requests(run.trace, "/api/admin/daily").back().value("status", 0), 200);
  const json* levelUp = e2e::Find(run.trace, "popup", "LevelUp", "show");
  ASSERT_TRUE(levelUp);
  EXPECT_EQ((*levelUp)["message"], "7");
}

TEST_F(ConsoleEndToEnd, WithoutTheOptionThereIsNoConsole) {
  const auto run = RunScript("until view Onboarding 30\nkey F12\nwait 1\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(e2e::Has(run.trace, "view", "Console"));
  EXPECT_TRUE(e2e::Requests(run.trace, "/oauth/token").empty());
}

TEST_F(ConsoleEndToEnd, FiveMovingFingersOpenItFourDoNot) {
  const auto run = RunScript(R"(until view Onboarding 30
touch 4 0 -400 0.5
wait 1
event ProbeAfterFourFingers
touch 5 0 -400 0.5
until view Console 5
quit
)",
                             "--testers");
  ASSERT_EQ(run.code, 0) << run.err;
  const json* probe = e2e::Find(run.trace, "event", "ProbeAfterFourFingers");
  const json* console = e2e::Find(run.trace, "view", "Console", "show");
  ASSERT_TRUE(probe);
  ASSERT_TRUE(console);
  EXPECT_GT(console->value("frame", 0), probe->value("frame", 0));
}

}  // namespace
