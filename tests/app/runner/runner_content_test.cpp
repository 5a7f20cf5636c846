// The runner's pieces as a game's content wires them: curves, lists of references and events
// whose values reach receivers as they are.
#include <gtest/gtest.h>

#include "TesmarGroup.Runner.Ostrel/animated_elements.h"
#include "TesmarGroup.Runner.Ostrel/booster_game_speed.h"
#include "TesmarGroup.Runner.Ostrel/player_movement.h"
#include "TesmarGroup.Runner/game_input.h"
#include "TesmarGroup.Runner/spawner_data.h"
#include "platform/engine/scene.h"
#include "runtime/content/content_loader.h"
#include "tests/app/runner/runner_fixture.h"

using namespace engine;
using namespace TesmarGroup::Runner;
using namespace TesmarGroup::Runner::Ostrel;

namespace {

using RunnerContent = runnertest::RunnerTest;

TEST_F(RunnerContent, ASceneWiresSwipesToLanesAndBoostersToTheSpeed) {
  // The figure's event names Game as its target although Game comes later in the list, so targets
  // can be resolved only after all the objects are known. The events carry no values in the JSON;
  // the values come from whoever raises them.
  auto name = runtime::LoadSceneFile("lanes.scene.json", R"({"scene": "Lanes", "objects": [
    {"name": "Right", "position": [2, 0, 0]}, {"name": "Middle"}, {"name": "Left", "position": [-2, 0, 0]},
    {"name": "Figure", "components": [
      {"type": "TesmarGroup.Runner.PlayerFacade"},
      {"type": "TesmarGroup.Runner.Ostrel.SpeedBoosterCollisionTracker", "onCollision": [
        {"target": "Game", "component": "TesmarGroup.Runner.Ostrel.BoosterGameSpeed", "operation": "SpeedUp"}]}]},
    {"name": "Game", "components": [
      {"type": "TesmarGroup.Runner.Ostrel.BoosterGameSpeed"},
      {"type": "TesmarGroup.Runner.Ostrel.PlayerMovement", "player": {"ref": "Figure"},
       "defaultPosition": {"ref": "Middle"}, "minDistance": 1,
       "positions": [{"ref": "Right"}, {"ref": "Middle"}, {"ref": "Left"}]},
      {"type": "TesmarGroup.Runner.KeyboardSwipeInput", "onSwipe": [
        {"target": "Game", "component": "TesmarGroup.Runner.Ostrel.PlayerMovement", "operation": "Swipe"}]},
      {"type": "TesmarGroup.Runner.SpawnerData", "obstacleSpeedCurve": {"linear": [0, 2, 10, 12]},
       "obstacleSpawnDelay": [{"time": 0, "value": 1}, {"time": 60, "value": 0.4}], "rateOfCollectableCurve": 0.25}]}
  ]})",
                                     nullptr);
  ASSERT_TRUE(name) << name.Error();
  SceneManager::LoadScene(*name);
  // The step lets the scene load finish before its objects are looked up.
  tw.Step();
  GameObject* game = SceneManager::GetSceneByName(*name)->Find("Game");
  auto* movement = game->GetComponent<PlayerMovement>();
  ASSERT_EQ(movement->positions.size(), 3u);
  movement->StartService();
  // Longer than the minimum distance of 1 and towards +x, so the lane goes from Middle at index 1
  // to Right at index 0.
  game->GetComponent<KeyboardSwipeInput>()->onSwipe.Invoke({5, 0, 0});
  EXPECT_EQ(movement->Lane(), 0);

  auto* data = game->GetComponent<SpawnerData>();
  // The four linear numbers are start time, start value, end time and end value. From 2 at 0 to 12
  // at 10, time 5 gives 7.
  EXPECT_FLOAT_EQ(data->GetSpeed(5), 7);
  // Time 100 lies past the last key at 60, so the curve holds that key's 0.4.
  EXPECT_FLOAT_EQ(data->GetSpawnDelay(100), 0.4f);
  // A plain number in the content becomes a constant curve, with the same value at any time.
  EXPECT_FLOAT_EQ(data->rateOfCollectableCurve.Evaluate(50), 0.25f);

  auto* speed = game->GetComponent<BoosterGameSpeed>();
  speed->StartService();
  // Both values of the event must reach SpeedUp in order, the factor 2.5 first and then the
  // duration 3.
  SceneManager::GetSceneByName(*name)->Find("Figure")->GetComponent<SpeedBoosterCollisionTracker>()->onCollision.Invoke(
      2.5f, 3);
  EXPECT_FLOAT_EQ(speed->Speed(), 2.5f);
}

TEST_F(RunnerContent, AReceiverOnAnEventOfOtherValuesOrABadCurveRefusesTheFile) {
  // onSwipe passes a vector while SpeedUp takes two numbers. The mismatch has to be found when the
  // file is loaded, not when the first swipe arrives.
  const char* wrongEvent = R"({"scene": "Bad", "objects": [{"name": "Game", "components": [
    {"type": "TesmarGroup.Runner.Ostrel.BoosterGameSpeed"},
    {"type": "TesmarGroup.Runner.KeyboardSwipeInput", "onSwipe": [
      {"target": "Game", "component": "TesmarGroup.Runner.Ostrel.BoosterGameSpeed", "operation": "SpeedUp"}]}]}]})";
  auto bad = runtime::LoadSceneFile("bad.scene.json", wrongEvent, nullptr);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.Error().find("other types"), std::string::npos) << bad.Error();

  // In turn: an unknown curve form, a key without a value, two keys at the same time, a linear
  // form with three numbers instead of four, and text where a curve is expected.
  for (const char* curve :
       {R"({"spline": [0, 1]})", R"([{"time": 0}])", R"([{"time": 0, "value": 1}, {"time": 0, "value": 2}])",
        R"({"linear": [0, 1, 2]})", R"("fast")"}) {
    const std::string text = std::string(R"({"scene": "Curve", "objects": [{"name": "L", "components": [
      {"type": "TesmarGroup.Runner.SpawnerData", "obstacleSpeedCurve": )") +
                             curve + "}]}]}";
    EXPECT_FALSE(runtime::LoadSceneFile("curve.scene.json", text, nullptr)) << curve;
  }
}

}  // namespace
