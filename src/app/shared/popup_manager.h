#pragma once
// The one way the application shows a popup: a description applied to a new instance of
// the named template, then queued (or shown at once).
#include <string>

#include "app/shared/popup_event_args.h"

namespace TesmarGroup::Popup {

class PopupManager {
 public:
  // A name the popup database does not hold is ignored: Close gains nothing, OnHide never runs.
  static void ShowPopup(PopupEventArgs& popupData);
  static void DebugPopup(const std::string& title, const std::string& message, const void* sender);
};

}  // namespace TesmarGroup::Popup
