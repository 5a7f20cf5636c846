/*
 * Shows whether the account's e-mail is confirmed and requests the confirmation letter.
 * CheckStatus redraws the icon and button from the account's current information, both on enabling
 * and on the information event. SendConfirmedEmail starts a refresh and the letter request side by
 * side, and the answer to the latter is shown as a popup.
 */
#include "app/account/screens/mail_confirmer.h"

#include "app/account/account.h"
#include "app/account/screens/screen_kit.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"

using namespace AccountScreens;
using namespace TesmarGroup::Network;

void MailConfirmer::Start() {
  // Tied to this component, so it ends when the component is destroyed.
  Account::OnUpdateAccountInformation.Subscribe(this, [this] { CheckStatus(); });
}

void MailConfirmer::OnEnable() { CheckStatus(); }

void MailConfirmer::CheckStatus() {
  Account* account = Account::Instance();
  // For the other statuses the icon and button keep their last state.
  if (account->GetAccountStatus() != AccountStatus::Authorize) return;
  const auto& information = account->GetUserInformation();
  // Missing information counts as unconfirmed, which leaves the button usable.
  const bool confirmed = information && information->Emailconfirmed() != 0;
  // Each control is tested on its own, so the component also works with only an icon or only a
  // button assigned.
  if (imageStatus) imageStatus->sprite = confirmed ? confirmedSVG : nonConfirmedSVG;
  if (btn) btn->interactable = !confirmed;
}

void MailConfirmer::SendConfirmedEmail() {
  // Refreshes the account as well, in case the address has been confirmed since the last update.
  Account::Instance()->UpdateInformation();
  StartCoroutine(SendRoutine(), "MailConfirmer.SendConfirmedEmail");
}

engine::Task<void> MailConfirmer::SendRoutine() {
  const ResponsePair response = co_await UniversalRequest::GetWebRequest(NetworkConstant::ENDPOINT_APPROVE_EMAIL);
  if (response.second == 200)
    ShowMessagePopup("SendConfirmedEmail", "");
  else
    ShowTextOkeyPopup("Оповещение", "Письмо уже отправлено, попробуй позже");
}

namespace {

const engine::ComponentType& kMailConfirmer = engine::RegisterComponent<MailConfirmer>("MailConfirmer")
                                                  .Field("btn", &MailConfirmer::btn)
                                                  .Field("imageStatus", &MailConfirmer::imageStatus)
                                                  .Field("nonConfirmedSVG", &MailConfirmer::nonConfirmedSVG)
                                                  .Field("confirmedSVG", &MailConfirmer::confirmedSVG)
                                                  .Operation("CheckStatus", &MailConfirmer::CheckStatus)
                                                  .Operation("SendConfirmedEmail", &MailConfirmer::SendConfirmedEmail);

}  // namespace
