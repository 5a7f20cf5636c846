#pragma once
// The name-only sign-up screen. Its account-creation step sends nothing yet: what a name-only
// account should send to the server is undecided, so the step is an overridable hook.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class RegistrateBase : public engine::Component {
 public:
  engine::Handle<engine::InputField> username;
  engine::Handle<engine::Image> usernameProcImage;
  engine::Handle<engine::Text> networkError;
  engine::Handle<engine::GameObject> login;  // the sign-up button
  engine::UnityEvent<> OnLogin;

  void OnEnable() override;
  // Bound to the sign-up button.
  void CreateAsync();
  // Bound to the name field's text change.
  void CheckLenght(const std::string& value);

  bool tryLogin() const { return _tryLogin; }

 protected:
  // The account-creation step; an error it raises is shown as a failed sign-up.
  virtual engine::Task<void> CreateAccount(std::string name);

 private:
  engine::Task<void> CreateRoutine(std::string name);
  bool _tryLogin = false;
};
