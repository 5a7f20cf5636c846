#pragma once
// The sign-in screen: user name and password, the password grant through the account, and a
// hint line that turns into the refusal.
#include "platform/engine/component.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class Login : public engine::Component {
 public:
  engine::Handle<engine::InputField> username;
  engine::Handle<engine::InputField> password;
  engine::Handle<engine::Text> tip;

  void OnEnable() override;
  // Bound to the sign-in button; the request runs while the screen stays enabled.
  void LoginAsync();

 private:
  engine::Task<void> LoginRoutine(std::string postData);
};
