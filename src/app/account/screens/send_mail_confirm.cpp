/*
 * Asks the server to send the confirmation letter again and reports the outcome in a popup: the
 * profile's address on 200, a try-later notice on other statuses. An exception is only logged.
 */
#include "app/account/screens/send_mail_confirm.h"

#include <exception>

#include "app/account/account.h"
#include "app/account/screens/screen_kit.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

using namespace AccountScreens;
using namespace TesmarGroup::Network;

void SendMailConfirm::SendConfirmMail() { StartCoroutine(SendRoutine(), "SendMailConfirm.SendConfirmMail"); }

engine::Task<void> SendMailConfirm::SendRoutine() {
  WaitingPopup waiting("TextOkeyPopup", "Выполняется регистрация...");
  try {
    const ResponsePair response = co_await UniversalRequest::GetWebRequest(NetworkConstant::ENDPOINT_APPROVE_EMAIL);
    if (response.second == 200) {
      const auto& information = Account::Instance()->GetUserInformation();
      // The popup name starts with the Cyrillic letter U+0421, which looks like a Latin C; typed
      // in Latin it would be a different name. Without a loaded profile the message is empty.
      ShowMessagePopup("\u0421onfirmationMail", information ? information->Email() : std::string());
    } else {
      ShowTextOkeyPopup("Оповещение", "Письмо уже отправлено, попробуй позже");
    }
  } catch (const std::exception& e) { engine::Debug::LogError(std::string("SendMailConfirm: ") + e.what()); }
  // Placed after the catch so that a failed request takes the waiting popup down too. On an
  // answer, the result popup is raised before this one closes.
  waiting.Close();
}

namespace {

const engine::ComponentType& kSendMailConfirm = engine::RegisterComponent<SendMailConfirm>("SendMailConfirm")
                                                    .Operation("SendConfirmMail", &SendMailConfirm::SendConfirmMail);

}  // namespace
