#include "app/account/screens/authorization.h"

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;

void Authorization::Start() {
  SubscribeStatus();
  _messageSubscription = ui::Views::Messages().Subscribe(this, [this](const ui::ViewMessage& m) { OnMessage(m); });
  CheckAuth();
}

// One subscription is enough: a second one would send every routing event twice and, on the
// fixed-step repetition while the account is not ready, would pile up without bound.
void Authorization::SubscribeStatus() {
  if (_statusSubscription == 0)
    _statusSubscription = Account::OnUpdateAccountStatus.Subscribe(this, [this] { CheckStatus(); });
}

void Authorization::CheckAuth() {
  if (Account::Instance()->GetAccountStatus() != AccountStatus::None)
    CheckStatus();
  else
    SubscribeStatus();
}

void Authorization::FixedUpdate() {
  if (_checking) CheckAuth();
}

void Authorization::CheckStatus() {
  switch (Account::Instance()->GetAccountStatus()) {
    case AccountStatus::NonAuthorize:
      // Set before sending: the view that the event shows may clear it at once.
      _checking = true;
      ui::GameEvents::Send("NoAuthorize");
      break;
    case AccountStatus::Authorize:
    case AccountStatus::NonConfirmedAuthorize: ui::GameEvents::Send("Authorize"); break;
    case AccountStatus::Onboarding: ui::GameEvents::Send("Onboarding"); break;
    case AccountStatus::None: break;
  }
}

void Authorization::OnMessage(const ui::ViewMessage& message) {
  if (message.kind != ui::kShow) return;
  if (message.name == "Registrate" || message.name == "Sunflower" || message.name == "Onboarding") _checking = false;
}

void Authorization::OnDestroy() {
  if (_statusSubscription) Account::OnUpdateAccountStatus.Unsubscribe(_statusSubscription);
  if (_messageSubscription) ui::Views::Messages().Unsubscribe(_messageSubscription);
  _statusSubscription = _messageSubscription = 0;
}

namespace {

const engine::ComponentType& kAuthorization = engine::RegisterComponent<Authorization>("Authorization");

}  // namespace
