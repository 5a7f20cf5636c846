// The bottom menu of the signed-in main view: a button sends its menu event once and shows its
// view; pressing it again while that view is shown sends nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/companion_run.h"

namespace {

class BottomMenu : public e2e::CompanionRun {};

size_t Count(const std::vector<e2e::json>& trace, const std::string& kind, const std::string& name) {
  return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const e2e::json& r) {
    return r.value("kind", "") == kind && r.value("name", "") == name;
  }));
}

TEST_F(BottomMenu, ShowsTheTalesOnceAndIgnoresASecondPress) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) + R"(until view BottomMenu
event Open_Settings
until view Settings
press Canvas/BottomMenu/Tale
until view TaleCollection
expect Коллекция сказок
press Canvas/BottomMenu/Tale
wait 0.5
press Canvas/BottomMenu/Main
until view Sunflower
quit
)");
  ASSERT_EQ(run.code, 0) << run.err << run.traceText;
  EXPECT_EQ(Count(run.trace, "event", "Menu_Tale"), 1u);
  EXPECT_EQ(Count(run.trace, "event", "Menu_Main"), 1u);
  EXPECT_TRUE(e2e::Has(run.trace, "view", "TaleCollection", "show"));
  EXPECT_TRUE(e2e::Has(run.trace, "view", "Settings", "hide")) << "the menu leaves any screen of the main area";
  EXPECT_TRUE(e2e::Has(run.trace, "view", "Sunflower", "hide"));
  EXPECT_TRUE(e2e::Has(run.trace, "view", "TaleCollection", "hide"));
  EXPECT_TRUE(std::any_of(run.trace.begin(), run.trace.end(), [](const e2e::json& r) {
    return r.value("kind", "") == "log" && r.value("text", "") == "Again view";
  })) << run.traceText;
}

// A finger reaches the menu as soon as it begins to show: the tap needs no wait for the
// animation, and lands on the button at its place on the screen.
TEST_F(BottomMenu, ATapReachesTheMenuWhileItIsStillShowing) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) + R"(until view BottomMenu
tap Canvas/BottomMenu/Toy
until view ToysCollection 5
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Count(run.trace, "event", "Menu_Toy"), 1u);
}

}  // namespace
