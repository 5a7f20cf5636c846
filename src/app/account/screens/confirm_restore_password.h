#pragma once
// Password recovery, second step: checks the code from the e-mail against the address of the
// first step.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class ConfirmRestorePassword : public engine::Component {
 public:
  engine::Handle<engine::Text> email;
  engine::Handle<engine::InputField> pincode;
  engine::Handle<engine::GameObject> tip;
  engine::UnityEvent<> incorrectPin;

  void OnEnable() override;
  // Bound to the confirm button.
  void SendRequest();

 private:
  engine::Task<void> SendRoutine(std::string pin);
};
