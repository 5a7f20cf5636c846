#pragma once
// The sign-up screen: name, e-mail and password, then a sign-in with the same name and
// password. Also the demo sign-up, which makes up an account from the current time.
#include <cstdint>
#include <string>

#include "platform/build_settings.h"
#include "platform/engine/component.h"
#include "platform/engine/process_state.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class Registrate : public engine::Component {
 public:
  engine::Handle<engine::InputField> username;
  engine::Handle<engine::InputField> email;
  engine::Handle<engine::InputField> password;
  engine::Handle<engine::Text> emailValid;  // e-mail problems
  engine::Handle<engine::Text> infoText;    // the server's answer

  // The demo account's e-mail domain and password are build settings; with either missing the
  // demo sign-up sends nothing and logs its failure line.
  static void ConfigureDemo(const platform::BuildSettings& config);
  static void SetDemoAccount(std::string emailDomain, std::string password);

  void OnEnable() override;
  // Bound to the sign-up button.
  void SendRequest();
  // Bound to a demo sign-up button: only starts FakeRegistrateRequest.
  void FakeRegistrate();
  engine::Task<void> FakeRegistrateRequest();

  // The text shown for a result of Account::CreateUser other than 200.
  static std::string ResultText(int64_t result);

 private:
  engine::Task<void> SendRoutine(std::string name, std::string mail, std::string pass);
  engine::Task<void> SignInAfterCreation(std::string postData);

  static inline engine::Static<std::string> _demoEmailDomain;
  static inline engine::Static<std::string> _demoPassword;
};
