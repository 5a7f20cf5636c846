/*
 * Relays the account status to two design-time events. Both the status event and each enabling end
 * in Check, which reads the current status rather than a remembered one. The subscription lasts
 * from Awake to OnDestroy, not just while the component is enabled.
 */
#include "app/account/screens/check_account_status.h"

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;

void CheckAccountStatus::Awake() {
  _subscription = Account::OnUpdateAccountStatus.Subscribe(this, [this] { Check(); });
}

void CheckAccountStatus::OnEnable() { Check(); }

void CheckAccountStatus::OnDestroy() {
  // Zero stands for no subscription, so a destroy without a preceding Awake unsubscribes nothing.
  if (_subscription) Account::OnUpdateAccountStatus.Unsubscribe(_subscription);
  _subscription = 0;
}

void CheckAccountStatus::Check() {
  const AccountStatus status = Account::Instance()->GetAccountStatus();
  // NonConfirmedAuthorize fires neither event here, although Authorization routes it like
  // Authorize.
  if (status == AccountStatus::Authorize)
    OnAuthorize.Invoke();
  else if (status == AccountStatus::NonAuthorize)
    OnNoAuthorize.Invoke();
}

namespace {

const engine::ComponentType& kCheckAccountStatus = engine::RegisterComponent<CheckAccountStatus>("CheckAccountStatus")
                                                       .Field("OnAuthorize", &CheckAccountStatus::OnAuthorize)
                                                       .Field("OnNoAuthorize", &CheckAccountStatus::OnNoAuthorize)
                                                       .Operation("Check", &CheckAccountStatus::Check);

}  // namespace
