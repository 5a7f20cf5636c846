#include "app/missions/mission_additional_info.h"

#include "app/missions/mission_controller.h"
#include "platform/engine/component_registry.h"
#include "platform/ui_views.h"

namespace {

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void MissionAdditionalInfo::SetupData() {
  std::shared_ptr<const MissionData> mission = *data;
  if (!mission) return;
  if (missionImg) missionImg->sprite = mission->missionPreviewSprite;
  const int c = MissionController::CompletedStates(*mission);
  currentMissionState = c;
  const int k = mission->stateCount();
  if (c < k && !missionWin) {
    const MissionState& state = mission->missionStates[c];
    SetText(missionName, state.nameOfMission);
    SetText(missionDescription, state.missionDescription);
    SetText(awardStars, "+" + std::to_string(state.stars));
    return;
  }
  // Right after an advance c >= 1; a mission without states has no title to show.
  if (k == 0 || c == 0) return;
  const int shown = c < k ? c - 1 : k - 1;
  SetText(missionName, WinText(mission->missionStates[shown].nameOfMission));
  missionWon.Invoke();
}

void MissionAdditionalInfo::GoToMission() {
  std::shared_ptr<const MissionData> mission = *data;
  if (mission && !mission->goToMissionEvent.empty()) ui::GameEvents::Send(mission->goToMissionEvent);
}

std::string MissionAdditionalInfo::ShareText(const MissionData& mission) {
  return "Ура! Я выполнил миссию \"" + mission.ruNameOfMission + "\" в приложении \"Лумирель\"!";
}

void MissionAdditionalInfo::Share() {}

namespace {

const engine::ComponentType& kMissionAdditionalInfo =
    engine::RegisterComponent<MissionAdditionalInfo>("MissionAdditionalInfo")
        .Field("missionWin", &MissionAdditionalInfo::missionWin)
        .Field("missionImg", &MissionAdditionalInfo::missionImg)
        .Field("sharingImg", &MissionAdditionalInfo::sharingImg)
        .Field("missionName", &MissionAdditionalInfo::missionName)
        .Field("missionDescription", &MissionAdditionalInfo::missionDescription)
        .Field("awardStars", &MissionAdditionalInfo::awardStars)
        .Field("missionWon", &MissionAdditionalInfo::missionWon)
        .Operation("SetupData", &MissionAdditionalInfo::SetupData)
        .Operation("GoToMission", &MissionAdditionalInfo::GoToMission)
        .Operation("Share", &MissionAdditionalInfo::Share);

}  // namespace
