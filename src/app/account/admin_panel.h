#pragma once
// A test panel for the people who run the promotion: signs in to the server as the
// administrator with a token of its own (the user's sign-in is untouched) and offers
// buttons that change the signed-in user's server-side state, after which the account
// fetches the profile again.
#include <optional>
#include <string>

#include "app/network/bearer_token.h"
#include "platform/build_settings.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class AdminPanel : public engine::Component {
 public:
  engine::Handle<engine::InputField> lvlInput;  // design time: the level to set, sent as typed

  // The administrator credentials come from the build settings; with none the sign-in is
  // not attempted.
  static void Init(const platform::BuildSettings& config);

  void Start() override;

  void SetLevel();
  void SetBonus();
  void NewDaily();
  // The same request as SetBonus.
  void OpenSubjects();

  // Null before Start; an empty record until the administrator sign-in succeeded.
  const TesmarGroup::Network::BearerToken* bearerToken() const { return _bearerToken ? &*_bearerToken : nullptr; }
  // True once the administrator sign-in has ended, well or not.
  bool loginFinished() const { return _loginFinished; }

 private:
  engine::Task<void> LoginAdmin();
  engine::Task<void> SendAdminRequest(std::string endpoint, std::string postData, std::string success,
                                      std::string failure);
  void Send(const char* endpoint, std::string postData, const char* success, const char* failure);
  static std::string UsernamePair();

  std::optional<TesmarGroup::Network::BearerToken> _bearerToken;
  bool _loginFinished = false;

  static inline engine::Static<std::string> _adminUsername;
  static inline engine::Static<std::string> _adminPassword;
};
