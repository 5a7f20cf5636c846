#pragma once
// The terms-of-use checkbox: tells the screen (through design-time events) whether it is ticked.
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class LicenseCheckbox : public engine::Component {
 public:
  engine::UnityEvent<> OnCheck;
  engine::UnityEvent<> OnNoCheck;

  void ValidateCheckbox(bool newState) {
    if (newState)
      OnCheck.Invoke();
    else
      OnNoCheck.Invoke();
  }
};
