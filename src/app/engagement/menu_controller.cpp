#include "app/engagement/menu_controller.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/rect_transform.h"

void MenuController::ShowMenu() {
  // Our scroll views keep no motion of their own after a drag, so there is none to stop.
  if (!animator) return;
  if (animator->GetBool("FirstOpen"))
    animator->SetBool("AvatarEdit", true);
  else
    animator->SetBool("FirstOpen", true);
}

bool MenuController::AnimatorIsPlaying() const {
  if (!animator) return false;
  const double normalized = animator->normalizedTime();
  // State time over normalised time is the state's length; at its start any length is ahead.
  if (normalized <= 0) return true;
  return animator->stateTime() / normalized > normalized;
}

void MenuController::Close() {
  if (!animator || AnimatorIsPlaying() || animator->IsInState("Closed")) return;
  animator->SetBool("FirstOpen", false);
  animator->SetBool("AvatarEdit", false);
  CloseHeader.Invoke();
}

void DisableLockScreen::Start() { engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep); }

namespace {
const engine::ComponentType& kMenuController = engine::RegisterComponent<MenuController>("MenuController")
                                                   .Field("animator", &MenuController::animator)
                                                   .Field("scroller", &MenuController::scroller)
                                                   .Field("CloseHeader", &MenuController::CloseHeader)
                                                   .Operation("ShowMenu", &MenuController::ShowMenu)
                                                   .Operation("Close", &MenuController::Close);
const engine::ComponentType& kDisableLockScreen = engine::RegisterComponent<DisableLockScreen>("DisableLockScreen");
}  // namespace
