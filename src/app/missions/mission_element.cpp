/*
 * Shows one mission's progress in a list and opens its detail popup. Initialize takes the record,
 * and CheckAvailable paints it from the completed count that MissionController reports; it runs on
 * enabling and again from Initialize when the element is already active. OpenPopupInfo passes the
 * mission on through the static fields of MissionAdditionalInfo, not through the popup arguments.
 * A simple element swaps only its picture and leaves the labels, background and markers alone.
 */
#include "app/missions/mission_element.h"

#include "app/missions/mission_additional_info.h"
#include "app/missions/mission_controller.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

void MissionElement::Initialize(std::shared_ptr<const MissionData> data) {
  _data = std::move(data);
  if (!_data) return;
  gameObject()->set_name(_data->nameOfMission);  // a path of its own for each mission
  if (missionPreview) missionPreview->sprite = _data->missionPreviewSprite;
  // Which markers are visible depends only on the number of states, so it is set here;
  // CheckAvailable changes just their look.
  if (!simpleElement && stateController) stateController->SetupStateProgressbar(_data->stateCount());
  // An element made active is enabled before it has a record: fill it now.
  if (isActiveAndEnabled()) CheckAvailable();
}

void MissionElement::CheckAvailable() {
  if (!_data) return;
  // c lies within 0..k, so in the branch where it differs from k it is a valid index into
  // missionStates.
  const int c = MissionController::CompletedStates(*_data);
  const int k = _data->stateCount();
  if (c == k) {
    if (simpleElement) {
      if (missionPreview) missionPreview->sprite = _data->missionPreviewSprite;
      return;
    }
    if (background) background->color = compliteColorMission;
    // A mission without states gets here with c = 0, where c - 1 would be out of range. A finished
    // mission of three states shows its last one, index 2, with the stars lacking the plus sign.
    if (k > 0) {
      if (nameOfMission) nameOfMission->text = _data->missionStates[c - 1].nameOfMission;
      if (rewardStars) rewardStars->text = std::to_string(_data->missionStates[c - 1].stars);
    }
  } else {
    if (simpleElement) {
      if (missionPreview) missionPreview->sprite = _data->missionPreviewBlockSprite;
      return;
    }
    if (background) background->color = defaultColorMission;
    // With one of three states done, c is 1: the title and the stars still to be earned come from
    // missionStates[1].
    if (nameOfMission) nameOfMission->text = _data->missionStates[c].nameOfMission;
    if (rewardStars) rewardStars->text = "+" + std::to_string(_data->missionStates[c].stars);
  }
  if (stateController) stateController->CheckState(c);
}

void MissionElement::SetupPopupInfo() {
  if (!_data) return;
  MissionAdditionalInfo::data = _data;
  MissionAdditionalInfo::currentMissionState = MissionController::CompletedStates(*_data);
}

void MissionElement::OpenPopupInfo() {
  if (!_data) return;
  // The popup's SetupData reads data when it is enabled, so the mission has to be in place before
  // ShowPopup.
  SetupPopupInfo();
  TesmarGroup::Popup::PopupEventArgs args;
  args.PopupName = infoPopup;
  args.HideOnBackButton = true;
  args.HideOnClickOverlay = true;
  TesmarGroup::Popup::PopupManager::ShowPopup(args);
}

// Moves on to the next state, whichever it is. The element is not repainted here; that takes
// another CheckAvailable call.
void MissionElement::CompliteMission() {
  if (_data) MissionController::CompleteMission(_data->nameOfMission);
}

namespace {

const engine::ComponentType& kMissionElement = engine::RegisterComponent<MissionElement>("MissionElement")
                                                   .Field("simpleElement", &MissionElement::simpleElement)
                                                   .Field("missionPreview", &MissionElement::missionPreview)
                                                   .Field("background", &MissionElement::background)
                                                   .Field("nameOfMission", &MissionElement::nameOfMission)
                                                   .Field("rewardStars", &MissionElement::rewardStars)
                                                   .Field("stateController", &MissionElement::stateController)
                                                   .Field("compliteColorMission", &MissionElement::compliteColorMission)
                                                   .Field("defaultColorMission", &MissionElement::defaultColorMission)
                                                   .Operation("CheckAvailable", &MissionElement::CheckAvailable)
                                                   .Field("infoPopup", &MissionElement::infoPopup)
                                                   .Operation("SetupPopupInfo", &MissionElement::SetupPopupInfo)
                                                   .Operation("OpenPopupInfo", &MissionElement::OpenPopupInfo)
                                                   .Operation("CompliteMission", &MissionElement::CompliteMission)
                                                   .Operation("DeleteElement", &MissionElement::DeleteElement);

}  // namespace
