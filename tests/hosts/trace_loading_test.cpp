/*
 * Runs loading tasks behind the packaged loading screen and checks the "loading" records that a
 * Trace keeps of it. Tasks are added to the LoadingScreenManager and polled as the world steps;
 * the trace notes when the look appears, when its progress changes and when it hides. One test
 * drives a task by hand, the other lets a shown view open a template scene, which adds a timed
 * task of its own. Packaged content has to be loaded before the scenes and tasks that use it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "hosts/companion/trace.h"
#include "platform/engine/time.h"
#include "platform/ui_views.h"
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

  // The task reads this variable by reference, so each assignment below changes what it reports at
  // the next step; reaching 1 also finishes it.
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
  // One record for each of the three steps: shown at 0.25, moved to 0.75, hidden at 1.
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

// A view shown on the screen opens its template scene behind the packaged look, as content sets
// it up: the cover follows the slowest task, leaves once the listener's two seconds are over, and
// a task added while it fades out brings it back.
TEST(TraceLoadingTest, AViewOpeningATemplateSceneIsCoveredForTheListenersDuration) {
  testkit::TestWorld tw{0.05};
  ASSERT_TRUE(static_cast<bool>(runtime::LoadPackagedContent(std::string(COMPANION_SOURCE_DIR) + "/content")));
  // The names have to meet: the listener asks for "Tales", this list maps it to "Scenes/Tales",
  // and the template below is registered under that same path.
  engine::Resources::RegisterText(
      "PrefabSceneManager",
      R"({"AllScenesData": {"_scenesList": [{"sceneName": "Tales", "scenePath": "Scenes/Tales"}]}})");
  auto scene = runtime::LoadTemplateFile("tales.template.json", R"({"template": "Scenes/Tales", "root": {
      "components": [{"type": "TesmarGroup.PrefabScenes.PrefabScene"}]}})",
                                         nullptr);
  ASSERT_TRUE(scene) << scene.Error();
  // TaleCollection starts inactive, so it is the Show call further down that sets off the
  // listener.
  auto main = runtime::LoadSceneFile("main.scene.json", R"({"scene": "Main", "objects": [
      {"name": "Services", "components": [
        {"type": "TesmarGroup.PrefabScenes.PrefabSceneManagerInterface"},
        {"type": "TesmarGroup.PrefabScenes.ViewListenerController", "listeners": [
          {"ViewCategory": "Main", "ViewName": "TaleCollection", "ViewBehaviorType": "show", "OnInvoke": 1,
           "SceneName": "Tales", "ShowLoadingScreen": true, "LoadingScreenDuration": 2}]}]},
      {"name": "Canvas", "children": [{"name": "TaleCollection", "active": false, "components": [
        {"type": "CanvasGroup"}, {"type": "UIView", "viewCategory": "Main", "viewName": "TaleCollection"}]}]}]})",
                                     nullptr);
  ASSERT_TRUE(main) << main.Error();
  engine::SceneManager::LoadScene("Main");
  // The loaded scene needs a frame before its objects can be looked up.
  tw.Step();
  runtime::RecordingAnalytics analytics;
  companion::Trace trace{""};
  // Attached once Main is up, so the records cover the opening of the view and not the start of
  // the scene.
  trace.Attach(tw.world(), analytics);

  auto* view = engine::SceneManager::GetActiveScene()->Find("Canvas/TaleCollection")->GetComponent<ui::UIView>();
  ASSERT_NE(view, nullptr);
  view->Show();
  // A download beside it is further on: the bar stays with the time task, which reports 0.
  bool downloaded = false;
  LoadingScreenManager::Instance()->AddLoading(
      std::make_shared<TesmarGroup::LoadingScreen::FuncLoadingTask>("Download", [&] {
        return std::pair{downloaded, 0.5f};
      }));
  const double shownAt = engine::Time::realtimeSinceStartup();
  // The listener adds its timed task some frames after Show; only when it stands beside the
  // download is the half second below measured with both.
  ASSERT_TRUE(tw.StepUntil([&] { return LoadingScreenManager::Instance()->tasks().size() == 2; }, 2));
  tw.StepFor(0.5);
  // The download ends about half a second in, and from then on the timed task alone keeps the
  // cover up.
  downloaded = true;
  ASSERT_TRUE(tw.StepUntil([&] { return !LoadingScreenManager::Instance()->isShowing(); }, 100));
  const double hiddenAt = engine::Time::realtimeSinceStartup();
  // The listener asks for 2 s, and the bounds leave a second either way for frames and the opening
  // of the scene. A cover that left with the download would be gone too early for the lower one.
  EXPECT_GT(hiddenAt - shownAt, 1.0);
  EXPECT_LT(hiddenAt - shownAt, 3.0);

  std::vector<json> loading;
  bool templateActivated = false;
  for (const auto& r : trace.records()) {
    if (r["kind"] == "loading") loading.push_back(r);
    // `value` with a default is used because not every record need have these fields, and
    // operator[] on a const json must not be given an absent key.
    if (r["kind"] == "scene" && r.value("name", "") == "Tales" && r.value("action", "") == "activate")
      templateActivated = true;
  }
  EXPECT_TRUE(templateActivated);
  // No record lies between show and hide: the lower of 0 and 0.5 is 0, so the download never moves
  // the bar.
  ASSERT_EQ(loading.size(), 2u) << trace.records().size();
  EXPECT_EQ(loading[0]["action"], "show");
  EXPECT_EQ(loading[0]["progress"], 0.0);
  EXPECT_EQ(loading[1]["action"], "hide");

  // Still fading out: a new task shows the look again.
  LoadingScreenManager::Instance()->AddLoading(
      std::make_shared<TesmarGroup::LoadingScreen::TimeLoadingTask>("LoadingScreenFor_Tales", 1.0f, ""));
  tw.Step();
  // Checked first, so that the action read next is known to belong to a loading record.
  ASSERT_EQ(trace.records().back()["kind"], "loading");
  EXPECT_EQ(trace.records().back()["action"], "show");
  trace.Detach();
}

}  // namespace
