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

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

Box BoxOf(const json& control) {
  const json& r = control.at("rect");
  return {r.at(0).get<double>(), r.at(1).get<double>(), r.at(2).get<double>(), r.at(3).get<double>()};
}

// The console on a dumped screen fits it: every control inside the screen, and the rows, the
// buttons and the field side by side, never overlapping.
void ExpectConsoleFitsTheScreen(const json& screen) {
  const double width = screen.at("width").get<double>(), height = screen.at("height").get<double>();
  std::vector<std::pair<std::string, Box>> parts;
  for (const json& c : screen.at("controls")) {
    const std::string path = c.value("path", "");
    if (path.rfind("Console/Screen/", 0) != 0) continue;
    const Box b = BoxOf(c);
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height) << path << " leaves the screen";
    const std::string type = c.value("type", "");
    const bool row = path.rfind("Console/Screen/List/", 0) == 0 && type == "Text";
    if (row || type == "Button" || type == "InputField") parts.emplace_back(path, b);
  }
  EXPECT_GE(parts.size(), 2u + 5u + 5u) << "two rows, five list buttons, the field and four admin buttons";
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(parts[i].second.Overlaps(parts[j].second)) << parts[i].first << " overlaps " << parts[j].first;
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
  ExpectConsoleFitsTheScreen(screens.front());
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
