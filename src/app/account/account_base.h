#pragma once
// A simpler account singleton beside Account: the same status, token and profile, decided by
// the stored token alone, with no push token, collection list or sign-in operations. Derived
// classes extend it through the three overridable operations.
#include <memory>
#include <optional>

#include "TesmarGroup.Utility/singleton.h"
#include "app/account/user_information.h"
#include "app/network/bearer_token.h"
#include "app/shared/account_status.h"
#include "platform/engine/events.h"
#include "platform/engine/task.h"

class AccountBase : public TesmarGroup::Utiles::Singleton<AccountBase> {
 public:
  engine::Event<> OnUpdateAccountInformation;
  engine::Event<> OnUpdateAccountStatus;

  AccountStatus GetAccountStatus() const { return _accountStatus; }
  // Ignores the current value; else the status event, then the information event.
  void SetAccountStatus(AccountStatus status);
  bool IsReady() const { return _accountStatus != AccountStatus::None; }

  const TesmarGroup::Network::BearerToken* GetBearerToken() const { return _bearerToken ? &*_bearerToken : nullptr; }
  const std::shared_ptr<TesmarGroup::Network::UserInformation>& GetUserInformation() const { return _userInformation; }

  void SaveInformation();
  // Wipes every stored setting and starts again (leaves "FirstStart" alone).
  void Logout();

  // Fetches the current user (fire and forget).
  virtual void UpdateInformation();
  virtual void UpdateInformationSuc() {}
  virtual void LoadPref() {}

  void Start() override;

 protected:
  void Initialize();
  void InstallUserInformation(std::shared_ptr<TesmarGroup::Network::UserInformation> information);
  engine::Task<void> UpdateInformationRoutine();

  AccountStatus _accountStatus = AccountStatus::None;
  std::optional<TesmarGroup::Network::BearerToken> _bearerToken;
  std::shared_ptr<TesmarGroup::Network::UserInformation> _userInformation =
      std::make_shared<TesmarGroup::Network::UserInformation>();
};
