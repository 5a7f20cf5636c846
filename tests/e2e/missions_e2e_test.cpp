// The companion executable against the reference server on missions: a mission won before the
// missions view was ever opened, and the day-of-use mission over the days of several runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

using e2e::json;
using e2e::RunResult;

constexpr const char* kMissionList = "Canvas/Missions/List/Content";

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double bottom() const { return y + h; }
};

// The rect of the control at `path` on a dumped screen; empty when it is not on it.
std::optional<Box> RectOf(const json& screen, const std::string& path) {
  for (const json& c : screen.at("controls"))
    if (c.value("path", "") == path) {
      const json& r = c.at("rect");
      return Box{r.at(0).get<double>(), r.at(1).get<double>(), r.at(2).get<double>(), r.at(3).get<double>()};
    }
  return std::nullopt;
}

// The last stored value of `key` in a run, or null.
json LastPref(const std::vector<json>& trace, const std::string& key) {
  json value = nullptr;
  for (auto& r : trace)
    if (r.value("kind", "") == "prefs" && r.value("key", "") == key) value = r["value"];
  return value;
}

class MissionsEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override { StartServer(); }

  // One start of the application on `day`: a fresh install signs up, later ones are signed in.
  RunResult OpenOn(const std::string& day, bool first, const std::string& then = {}) {
    std::string script = "date " + day + "\n";
    script += first ? std::string(e2e::kSignUp) : "until view Sunflower 40\n";
    script += "wait 0.5\n" + then + "quit\n";
    RunResult run = RunScript(script);
    EXPECT_EQ(run.code, 0) << day << "\n" << run.err;
    return run;
  }
};

TEST_F(MissionsEndToEnd, TheDayOfUseMissionIsWonOnTheFourthLaterDayBeforeTheMissionsViewIsOpened) {
  RunResult first = OpenOn("2026-03-01", true);
  EXPECT_EQ(LastPref(first.trace, "lastDayOfEntry"), "2026-03-01");
  EXPECT_TRUE(LastPref(first.trace, "conversionDay").is_null());

  struct Day {
    const char* date;
    int counter;  // after the run; 0: not stored in that run
  } days[] = {{"2026-03-02", 1}, {"2026-03-02", 0}, {"2026-03-05", 2}, {"2026-03-06", 3}};
  for (const Day& d : days) {
    RunResult run = OpenOn(d.date, false);
    if (d.counter)
      EXPECT_EQ(LastPref(run.trace, "conversionDay"), d.counter) << d.date;
    else
      EXPECT_TRUE(LastPref(run.trace, "conversionDay").is_null()) << d.date << ": the same day counts once";
    EXPECT_FALSE(e2e::Has(run.trace, "popup", "MissionWin")) << d.date;
  }

  RunResult won = OpenOn("2026-03-09", false, R"(until popup MissionWin
expect Миссия «Четыре дня» выполнена!
press PopupCanvas/MissionWin/Container/Buttons/OK
event Menu_Mission
until view Missions
expect Пройдено 1/7
dump
)");
  EXPECT_EQ(LastPref(won.trace, "conversionDay"), 4);
  EXPECT_EQ(LastPref(won.trace, "DayConversion"), 1);
  const json* popup = e2e::Find(won.trace, "popup", "MissionWin", "show");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->value("message", ""), "Миссия «Четыре дня» выполнена!");
  EXPECT_TRUE(e2e::Has(won.trace, "analytics", "Android_DayConversion"));
  EXPECT_FALSE(e2e::Has(won.trace, "popup", "AllMissionWinPopup"));

  // The view lists every mission with the totals.
  std::vector<json> screens = e2e::All(won.trace, "screen");
  ASSERT_FALSE(screens.empty());
  std::vector<std::string> texts;
  for (auto& c : screens.back()["controls"]) texts.push_back(c.value("text", ""));
  auto shows = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(shows("Пройдено 1/7"));
  EXPECT_TRUE(shows("5")) << "the stars of the won mission";
  EXPECT_TRUE(shows("Первая сказка")) << "an element shows the state being played";
  EXPECT_TRUE(shows("+1"));
  EXPECT_TRUE(shows("Четыре дня")) << "a finished element shows its last state";
}

TEST_F(MissionsEndToEnd, AnElementOpensItsMissionsDetailAndPlaysIt) {
  // The elements are made at run time under the list, one named after each mission.
  const std::string element = std::string(kMissionList) + "/TaleScanning/More";
  RunResult run = OpenOn("2026-03-01", true, "event Menu_Mission\nuntil view Missions\npress " + element + R"(
until popup MissionInfo
expect открой первую главу
press PopupCanvas/MissionInfo/Container/Buttons/Play
until event Open_AR
)");
  const json* popup = e2e::Find(run.trace, "popup", "MissionInfo", "show");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->value("title", ""), "Первая глава");
  EXPECT_TRUE(e2e::Has(run.trace, "popup", "MissionInfo", "hide"));
}

// On a screen shorter than the reference (4:3, laid out by its width) the seven missions do not fit
// their area above the menu: the list scrolls inside it, from the first row to the last.
TEST_F(MissionsEndToEnd, TheListScrollsInsideItsAreaWhenTheRowsDoNotFit) {
  const std::string list = "Canvas/Missions/List";
  const std::string first = std::string(kMissionList) + "/TaleListen",
                    last = std::string(kMissionList) + "/DayConversion";
  RunResult run =
      RunScript(std::string(e2e::kSignUp) + "until view BottomMenu\nevent Menu_Mission\nuntil view Missions\n" +
                    "wait 1\ndump\ndrag " + list + " 0 -1500\nwait 1\ndump\nquit\n",
                "--screen 1080x1440");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), 2u);
  const auto area = RectOf(screens[0], list), menu = RectOf(screens[0], "Canvas/BottomMenu");
  ASSERT_TRUE(area && menu);
  EXPECT_LE(area->bottom(), menu->y) << "the list's area stays above the menu";

  const auto top = RectOf(screens[0], first), bottom = RectOf(screens[0], last);
  ASSERT_TRUE(top && bottom);
  EXPECT_DOUBLE_EQ(top->y, area->y) << "the list starts at its first row";
  EXPECT_GT(bottom->bottom(), area->bottom()) << "the last row is out of sight at first";

  // Dragged up as far as it goes: the last row ends with the area, the first has left it.
  const auto scrolledArea = RectOf(screens[1], list);
  const auto scrolledTop = RectOf(screens[1], first), scrolledBottom = RectOf(screens[1], last);
  ASSERT_TRUE(scrolledArea && scrolledTop && scrolledBottom);
  EXPECT_DOUBLE_EQ(scrolledArea->y, area->y) << "the area itself does not move";
  EXPECT_NEAR(scrolledBottom->bottom(), area->bottom(), 1);
  EXPECT_LT(scrolledTop->y, area->y);
}

}  // namespace
