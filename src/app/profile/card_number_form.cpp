/*
 * Sends a typed card number to the live account as a small JSON profile update. Send does nothing
 * without an input, typed text or a live account.
 */
#include "app/profile/card_number_form.h"

#include "app/account/account.h"
#include "platform/engine/component_registry.h"
#include "platform/json.h"

namespace {

struct CardChange {
  std::string cardNo;
};

constexpr auto JsonMembers(json::For<CardChange>) { return std::tuple{json::Member("cardNo", &CardChange::cardNo)}; }

}  // namespace

// "0123-45 67" becomes "01234567" under cardNo. The number stays text, which keeps leading zeros,
// and characters other than spaces and dashes pass unchanged.
std::string CardNumberForm::Body(const std::string& typed) {
  CardChange change;
  for (char c : typed)
    if (c != ' ' && c != '-') change.cardNo += c;
  return json::Serialize(change);
}

void CardNumberForm::Send() {
  if (!inputField || inputField->text().empty()) return;
  if (auto* account = TesmarGroup::Network::Account::Live()) account->UpdateUserData(Body(inputField->text()));
}

namespace {

const engine::ComponentType& kCardNumberForm = engine::RegisterComponent<CardNumberForm>("CardNumberForm")
                                                   .Field("inputField", &CardNumberForm::inputField)
                                                   .Operation("Send", &CardNumberForm::Send);

}  // namespace
