/*
 * Paints one marker in one of four looks. SetState sets the sprite, colour and scale of the dot
 * together with the colour of the link, so a look does not depend on the one before. LastState
 * hides the link, and VisibilityState switches the whole object on or off.
 */
#include "app/missions/mission_state_ui_helper.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

void MissionStateUIHelper::SetState(missionState newState) {
  if (!img || !imgProgress) return;
  // Undoes the enlarged star scale, which would otherwise stay when a marker goes back to a dot.
  img->gameObject()->localScale = {1, 1, 1};
  switch (newState) {
    case missionState::Default:
      img->sprite = nullptr;
      img->color = disableProgressColorState;
      imgProgress->color = disableProgressColorState;
      break;
    case missionState::InProgress:
      img->sprite = nullptr;
      img->color = inProgressColorState;
      imgProgress->color = disableProgressColorState;
      break;
    // The two finished looks share the star and differ only in the colour of imgProgress.
    case missionState::Complete:
    case missionState::LastComplete:
      img->sprite = imgStar;
      img->color = defaultColorWhite;
      img->gameObject()->localScale = {CompleteScale, CompleteScale, 1};
      imgProgress->color = newState == missionState::Complete ? inProgressColorState : compliteColorState;
      break;
  }
}

// Makes the link transparent through its alpha. SetState assigns the whole colour, so a later call
// to it overwrites this.
void MissionStateUIHelper::LastState() {
  if (imgProgress) imgProgress->color.a = 0;
}

void MissionStateUIHelper::VisibilityState(bool visible) { gameObject()->SetActive(visible); }

namespace {

const engine::ComponentType& kMissionStateUIHelper =
    engine::RegisterComponent<MissionStateUIHelper>("MissionStateUIHelper")
        .Field("img", &MissionStateUIHelper::img)
        .Field("imgProgress", &MissionStateUIHelper::imgProgress)
        .Field("imgStar", &MissionStateUIHelper::imgStar)
        .Field("compliteColorState", &MissionStateUIHelper::compliteColorState)
        .Field("inProgressColorState", &MissionStateUIHelper::inProgressColorState)
        .Field("disableProgressColorState", &MissionStateUIHelper::disableProgressColorState)
        .Field("defaultColorWhite", &MissionStateUIHelper::defaultColorWhite)
        .Operation("LastState", &MissionStateUIHelper::LastState)
        .Operation("VisibilityState", &MissionStateUIHelper::VisibilityState);

}  // namespace
