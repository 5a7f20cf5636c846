#pragma once
// Adds an e-mail address and a password to an account made without them.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class RegistrateFull : public engine::Component {
 public:
  engine::Handle<engine::InputField> email;
  engine::Handle<engine::InputField> password;
  engine::Handle<engine::Text> emailValid;

  void OnEnable() override;
  // Bound to the confirm button.
  void SendRequest();

 private:
  engine::Task<void> SendRoutine(std::string mail, std::string pass);
};
