/*
 * Turns the stored profile and token into an account status, then confirms that status with the
 * server. Start runs Initialize, which loads both records and either fetches the current user or
 * settles on a status without a token. The fetch ends in UpdateInformationRoutine, which sets the
 * status again and saves on success. Logout wipes the settings and goes back through Initialize,
 * so a restart and a sign-out share one path.
 */
#include "app/account/account_base.h"

#include <exception>

#include "app/network/internet_connection.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/ui_views.h"

using TesmarGroup::Network::BearerToken;
using TesmarGroup::Network::UserInformation;

void AccountBase::Start() {
  if (Instance() != this) return;
  Initialize();
}

// The field changes before the events fire, so a handler that reads the status sees the new one.
void AccountBase::SetAccountStatus(AccountStatus status) {
  if (status == _accountStatus) return;
  _accountStatus = status;
  OnUpdateAccountStatus.Invoke();
  OnUpdateAccountInformation.Invoke();
}

void AccountBase::Initialize() {
  LoadPref();
  // The token is decrypted with the user name, which is only known from the stored profile.
  std::shared_ptr<UserInformation> information = UserInformation::GetUserInformationFromCache();
  try {
    _bearerToken = BearerToken::GetBearerTokenFromCache(information->Username());
  } catch (const std::exception& e) {
    // A token that cannot be read counts as no token: the error is logged and start-up goes on.
    engine::Debug::LogError(e.what());
    _bearerToken.reset();
  }
  InstallUserInformation(std::move(information));
  OnUpdateAccountInformation.Invoke();
  if (_bearerToken) {
    if (TesmarGroup::Utiles::InternetConnection::IsNetworkAvailable()) {
      UpdateInformation();
    } else {
      SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
      // The handler holds a handle, not a bare pointer, because it can outlive this account.
      engine::Handle<AccountBase> self(this);
      // Nothing to fetch after a sign-out meanwhile.
      TesmarGroup::Utiles::InternetConnection::OnConnectToInternet += [self] {
        if (AccountBase* account = self.Get(); account && account->_bearerToken) account->UpdateInformation();
      };
    }
    return;
  }
  // A missing key reads as 1, so the first run without a token gives Onboarding and stores 0; the
  // next such run gives NonAuthorize.
  if (engine::PlayerPrefs::GetInt("FirstStart", 1) == 1) {
    engine::PlayerPrefs::SetInt("FirstStart", 0);
    SetAccountStatus(AccountStatus::Onboarding);
  } else {
    SetAccountStatus(AccountStatus::NonAuthorize);
  }
}

void AccountBase::InstallUserInformation(std::shared_ptr<UserInformation> information) {
  if (_userInformation) _userInformation->Disponse();
  _userInformation = std::move(information);
  engine::Handle<AccountBase> self(this);
  _userInformation->onUpdate.AddListener([self] {
    if (AccountBase* account = self.Get()) account->OnUpdateAccountInformation.Invoke();
  });
}

void AccountBase::UpdateInformation() { StartCoroutine(UpdateInformationRoutine(), "UpdateInformation"); }

engine::Task<void> AccountBase::UpdateInformationRoutine() {
  // This copy keeps the profile alive across the wait, even if Logout installs another one
  // meanwhile.
  std::shared_ptr<UserInformation> information = _userInformation;
  std::optional<bool> fetched = co_await information->Update();
  // An empty result is neither success nor failure: status, storage and popup stay untouched.
  if (!fetched) co_return;
  if (*fetched) {
    SetAccountStatus(AccountStatus::Authorize);
    SaveInformation();
    UpdateInformationSuc();
  } else {
    SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
    TesmarGroup::Popup::PopupEventArgs popup;
    popup.PopupName = "TextOkeyPopup";
    popup.Title = "Ошибка";
    popup.Message = "Неудалось обновить данные";
    popup.HideOnBackButton = true;
    TesmarGroup::Popup::PopupManager::ShowPopup(popup);
  }
}

void AccountBase::SaveInformation() {
  SaveAccountRecords(_userInformation.get(), _bearerToken ? &*_bearerToken : nullptr);
}

void AccountBase::Logout() {
  engine::PlayerPrefs::DeleteAll();
  // The token goes before the status event, so handlers of that event already find none.
  _bearerToken.reset();
  SetAccountStatus(AccountStatus::NonAuthorize);
  ui::GameEvents::Send("Logout");
  Initialize();
}

namespace {

const engine::ComponentType& kAccountBase = engine::RegisterComponent<AccountBase>("AccountBase")
                                                .Operation("Logout", &AccountBase::Logout)
                                                .Operation("UpdateInformation", &AccountBase::UpdateInformation);

}  // namespace
