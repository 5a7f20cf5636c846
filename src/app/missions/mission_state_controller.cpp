/*
 * Decides which markers are visible and which look each one gets; an empty handle is skipped but
 * still keeps its index.
 */
#include "app/missions/mission_state_controller.h"

#include "platform/engine/component_registry.h"

void MissionStateController::SetupStateProgressbar(int countOfState) {
  for (int i = 0; i < static_cast<int>(states.size()); ++i)
    if (states[i]) states[i]->VisibilityState(countOfState != 1 && i <= countOfState);
}

// With four markers and currentState 2, the looks run LastComplete, Complete, InProgress, Default.
// The comparison uses the number of markers, not of states; when currentState equals it, each
// marker gets LastComplete.
void MissionStateController::CheckState(int currentState) {
  const int count = static_cast<int>(states.size());
  for (int i = 0; i < count; ++i) {
    if (!states[i]) continue;
    missionState look = missionState::LastComplete;
    if (count != currentState) {
      if (i == currentState)
        look = missionState::InProgress;
      else if (i == currentState - 1)
        look = missionState::Complete;
      else if (i > currentState)
        look = missionState::Default;
    }
    states[i]->SetState(look);
  }
}

namespace {

const engine::ComponentType& kMissionStateController =
    engine::RegisterComponent<MissionStateController>("MissionStateController")
        .Field("states", &MissionStateController::states)
        .Operation("SetupStateProgressbar", &MissionStateController::SetupStateProgressbar)
        .Operation("CheckState", &MissionStateController::CheckState);

}  // namespace
