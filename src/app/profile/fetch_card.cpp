/*
 * Redraws the card field from the live account. A profile change and each enable both end in
 * UpdateCardInfo, which reads the record afresh, so the component keeps no card state of its own.
 */
#include "app/profile/fetch_card.h"

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;

// Subscribed here and not in OnEnable, so a profile change is taken up even while the field is
// disabled.
void FetchCard::Awake() {
  Account::OnUpdateAccountInformation.Subscribe(this, [this] { UpdateCardInfo(); });
}

void FetchCard::UpdateCardInfo() {
  Account* account = Account::Live();
  // Only Authorize passes. In another status, NonConfirmedAuthorize included, the field keeps its
  // last look.
  if (!account || account->GetAccountStatus() != AccountStatus::Authorize) return;
  const std::string& number = account->GetUserInformation()->cardNo();
  if (number.empty()) {
    if (cardBtn) cardBtn->interactable = true;
    if (cardText) cardText->text = Prompt;
    return;
  }
  if (cardBtn) cardBtn->interactable = false;
  if (cardText) cardText->text.clear();
  if (cardTextMask) cardTextMask->SetText(number);
}

namespace {

const engine::ComponentType& kFetchCard = engine::RegisterComponent<FetchCard>("FetchCard")
                                              .Field("cardBtn", &FetchCard::cardBtn)
                                              .Field("cardText", &FetchCard::cardText)
                                              .Field("cardTextMask", &FetchCard::cardTextMask)
                                              .Operation("UpdateCardInfo", &FetchCard::UpdateCardInfo);

}  // namespace
