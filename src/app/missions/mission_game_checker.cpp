/*
 * Turns runner game results into steps of the mission: CheckScore keeps the latest score,
 * CheckMissionComplete uses it to pick the next state, and NewRecord asks for the fourth.
 */
#include "app/missions/mission_game_checker.h"

#include "app/missions/mission_controller.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"

void MissionGameChecker::CheckMissionComplete() {
  // One state per call: a score of 20 with nothing stored gives only state 1, and state 2 waits
  // for the next call.
  const int stored = engine::PlayerPrefs::GetInt(MissionKey, 0);
  if (stored == 0)
    MissionController::CompleteMission(MissionKey, 1);
  else if (stored == 1 && _score >= 10)
    MissionController::CompleteMission(MissionKey, 2);
  else if (stored == 2 && _score >= 15)
    MissionController::CompleteMission(MissionKey, 3);
}

// Has an effect only when 3 is stored, as CompleteMission accepts nothing but the next state.
void MissionGameChecker::NewRecord() { MissionController::CompleteMission(MissionKey, 4); }

namespace {

const engine::ComponentType& kMissionGameChecker =
    engine::RegisterComponent<MissionGameChecker>("MissionGameChecker")
        .Operation("CheckScore", &MissionGameChecker::CheckScore)
        .Operation("CheckMissionComplete", &MissionGameChecker::CheckMissionComplete)
        .Operation("NewRecord", &MissionGameChecker::NewRecord);

}  // namespace
