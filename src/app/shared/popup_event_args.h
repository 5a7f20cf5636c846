#pragma once
// Which popup to show, what to put into it and how it may be dismissed.
#include <functional>
#include <string>

#include "app/shared/event_args.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Popup {

class PopupEventArgs : public EventArgs {
 public:
  std::string PopupName;
  std::string Title;
  std::string Message;
  engine::SpritePtr Icon;
  // After ShowPopup: hides the shown popup (callers close it from code through this).
  std::function<void()> Close;
  // Called with the popup's scene object when it has finished hiding.
  std::function<void(engine::GameObject*)> OnHide;
  // Called with the new popup's scene object as soon as it is made (before it shows), so that a
  // popup of several in the queue can be given what it alone is about.
  std::function<void(engine::GameObject*)> OnCreated;
  bool HideOnBackButton = false;
  bool HideOnClickAnywhere = false;
  bool HideOnClickOverlay = false;
  bool HideOnClickContainer = false;
  bool NoHide = false;
  bool NotAddToQueue = false;
};

}  // namespace TesmarGroup::Popup
