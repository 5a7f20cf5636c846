#include <gtest/gtest.h>

#include <memory>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "hosts/companion/trace.h"
#include "runtime/content/content_loader.h"
#include "runtime/devices/recording_analytics.h"
#include "tests/support/world/test_world.h"

namespace {

using nlohmann::json;
using TesmarGroup::LoadingScreen::LoadingScreenManager;

TEST(TraceLoadingTest, ThePackagedLookShowsAndHidesWithItsProgressInTheTrace) {
  testkit::TestWorld tw{0.1};
  ASSERT_TRUE(static_cast<bool>(runtime::LoadPackagedContent(std::string(COMPANION_SOURCE_DIR) + "/content")));
  tw.LoadEmptyScene();
  runtime::RecordingAnalytics analytics;
  companion::Trace trace{""};
  trace.Attach(tw.world(), analytics);

  float progress = 0.25f;
  LoadingScreenManager::Instance()->AddLoading(
      std::make_shared<TesmarGroup::LoadingScreen::FuncLoadingTask>("Download", [&] {
        return std::pair{progress >= 1, progress};
      }));
  tw.Step();
  progress = 0.75f;
  tw.Step();
  progress = 1;
  tw.Step();

  std::vector<json> loading;
  for (const auto& r : trace.records())
    if (r["kind"] == "loading") loading.push_back(r);
  ASSERT_EQ(loading.size(), 3u);
  EXPECT_EQ(loading[0]["action"], "show");
  EXPECT_EQ(loading[0]["progress"], 0.25);
  EXPECT_EQ(loading[1]["progress"], 0.75);
  EXPECT_EQ(loading[2]["action"], "hide");
  EXPECT_EQ(loading[2]["progress"], 1.0);
  EXPECT_EQ(companion::Trace::MatchKey(loading[2]), "hide");  // what `until loading hide` waits for
  auto* look = engine::SceneManager::loadedScenes().back()->Find("LoadingScreenCanvas/LoadingScreen");
  ASSERT_NE(look, nullptr);
  trace.Detach();
}

}  // namespace
