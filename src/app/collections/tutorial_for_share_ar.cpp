/*
 * Moves a stored counter from 0 to 3, each check acting only when the counter equals its own step.
 * Calls out of order change nothing: a photo at step 0 is ignored, while at step 1 it shows the
 * hint and stores 2. At 3 no check matches.
 */
#include "app/collections/tutorial_for_share_ar.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"

void TutorialForShareAR::Advance(int step, bool show) {
  if (engine::PlayerPrefs::GetInt(kStepKey, 0) != step) return;
  if (show)
    if (engine::GameObject* hint = tutorial.Get()) hint->SetActive(true);
  engine::PlayerPrefs::SetInt(kStepKey, step + 1);
}

// Moves the counter from 0 to 1 without showing the hint.
void TutorialForShareAR::CheckTutorialStateForEvent() { Advance(0, false); }
void TutorialForShareAR::CheckTutorialStateForPhoto() { Advance(1, true); }
void TutorialForShareAR::CheckTutorialStateForShare() { Advance(2, true); }

namespace {

const engine::ComponentType& kTutorialForShareAR =
    engine::RegisterComponent<TutorialForShareAR>("TutorialForShareAR")
        .Field("tutorial", &TutorialForShareAR::tutorial)
        .Operation("CheckTutorialStateForEvent", &TutorialForShareAR::CheckTutorialStateForEvent)
        .Operation("CheckTutorialStateForPhoto", &TutorialForShareAR::CheckTutorialStateForPhoto)
        .Operation("CheckTutorialStateForShare", &TutorialForShareAR::CheckTutorialStateForShare);

}  // namespace
