#pragma once
// Shows a popup described at design time and reports its closing.
#include "app/shared/popup_event_args.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Popup {

class PopupRepeater : public engine::Component {
 public:
  PopupEventArgs popupData;
  engine::UnityEvent<> onPopupClose;

  // Each call adds one more closing report to popupData, so the n-th shown popup reports
  // n times when it hides.
  void ShowPopup();
};

}  // namespace TesmarGroup::Popup
