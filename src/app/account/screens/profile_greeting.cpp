/*
 * Writes the greeting into the label on enabling and on each information event.
 */
#include "app/account/screens/profile_greeting.h"

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;

void ProfileGreeting::Awake() {
  Account::OnUpdateAccountInformation.Subscribe(this, [this] { Refresh(); });
}

void ProfileGreeting::Refresh() {
  if (!label) return;
  auto* account = Account::Live();
  // A missing account, missing information and an empty user name all end in the plain greeting;
  // the name "Anna" gives "Привет, Anna!".
  const std::string name = account && account->GetUserInformation() ? account->GetUserInformation()->Username() : "";
  label->text = name.empty() ? "Привет!" : "Привет, " + name + "!";
}

namespace {

const engine::ComponentType& kProfileGreeting =
    engine::RegisterComponent<ProfileGreeting>("ProfileGreeting").Field("label", &ProfileGreeting::label);

}  // namespace
