/*
 * Passes mission totals from MissionController to a view through events, and tells another view
 * whether everything is complete. FetchMissionInfo refreshes on enable and on each
 * MissionComplete, while GetMissionCompleteProgress looks only when enabled.
 */
#include "app/missions/fetch_mission_info.h"

#include "app/missions/mission_controller.h"
#include "platform/engine/component_registry.h"

void FetchMissionInfo::Awake() {
  MissionController::MissionComplete.Subscribe(this, [this] { FetchMissionInformation(); });
}

void FetchMissionInfo::FetchMissionInformation() {
  // Without mission data no event is invoked, so the view keeps what it showed.
  if (!MissionController::missionListData()) return;
  // A little over the share, so that a bar at 0 still shows its start.
  FetchProgress.Invoke(MissionController::GetMissionProgress() + 0.01f);
  FetchStars.Invoke(std::to_string(MissionController::GetCountStars()));
  // With 3 of 10 missions complete the text is "Пройдено 3/10".
  FetchCompleteMission.Invoke("Пройдено " + std::to_string(MissionController::GetCountCompleteMission()) + "/" +
                              std::to_string(MissionController::GetCountOfMission()));
}

void GetMissionCompleteProgress::OnEnable() {
  // Only a progress of exactly 1 counts as complete; 0.99 invokes the other event.
  if (MissionController::GetMissionProgress() == 1.0f)
    OnAllMissionComoplete.Invoke();
  else
    NoAllMIssionComoplete.Invoke();
}

namespace {

const engine::ComponentType& kFetchMissionInfo =
    engine::RegisterComponent<FetchMissionInfo>("FetchMissionInfo")
        .Field("FetchProgress", &FetchMissionInfo::FetchProgress)
        .Field("FetchStars", &FetchMissionInfo::FetchStars)
        .Field("FetchCompleteMission", &FetchMissionInfo::FetchCompleteMission)
        .Operation("FetchMissionInformation", &FetchMissionInfo::FetchMissionInformation);

// The event names are registered in the members' own spelling, which content has to match.
const engine::ComponentType& kGetMissionCompleteProgress =
    engine::RegisterComponent<GetMissionCompleteProgress>("GetMissionCompleteProgress")
        .Field("OnAllMissionComoplete", &GetMissionCompleteProgress::OnAllMissionComoplete)
        .Field("NoAllMIssionComoplete", &GetMissionCompleteProgress::NoAllMIssionComoplete);

}  // namespace
