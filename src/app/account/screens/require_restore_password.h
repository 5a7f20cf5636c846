#pragma once
// Password recovery, first step: asks the server to mail a code to the entered address.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class RequireRestorePassword : public engine::Component {
 public:
  engine::Handle<engine::InputField> email;
  engine::Handle<engine::GameObject> tip;  // error hint

  void OnEnable() override;
  // Bound to the send button.
  void SendRequest();

 private:
  engine::Task<void> SendRoutine(std::string mail);
};
