/*
 * Adds an e-mail and password to the current account. SendRequest validates the address and the
 * connection, then SendRoutine puts the new values to the current-user endpoint. An exception,
 * 200, 422 and any other code each have their own branch, and all four meet at the closing of the
 * waiting popup. Problems are shown in emailValid; success is announced by a game event, a popup
 * and an analytics event.
 */
#include "app/account/screens/registrate_full.h"

#include <exception>

#include "app/account/account.h"
#include "app/account/screens/screen_kit.h"
#include "app/account/screens/validate_email.h"
#include "app/account/user_information.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "app/shared/analytics_event_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

using namespace AccountScreens;
using namespace TesmarGroup::Network;

void RegistrateFull::OnEnable() {
  Clear(email);
  Clear(password);
  SetText(emailValid, "");
  SetActive(emailValid, false);
}

void RegistrateFull::SendRequest() {
  const std::string mail = TextOf(email);
  // An invalid address ends the attempt here, before any connection check or request.
  if (!ValidateEmail::IsValid(mail)) {
    SetText(emailValid, "Почта некорректного формата");
    SetActive(emailValid, true);
    return;
  }
  if (!TesmarGroup::Utiles::InternetConnection::IsNetworkAvailableWithPopup()) return;
  // Both values are passed as copies, so later edits to the fields do not affect the running
  // request.
  StartCoroutine(SendRoutine(mail, TextOf(password)), "RegistrateFull.SendRequest");
}

engine::Task<void> RegistrateFull::SendRoutine(std::string mail, std::string pass) {
  WaitingPopup processing("PopupProcessing", "Выполняется регистрация...");
  // Only the address and password are filled in; the other five values are passed as nullopt
  // because this screen does not ask for them.
  const std::string body =
      UserDataUpdate(mail, pass, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt).ToJson();
  bool failed = false;
  ResponsePair response;
  // The exception is logged here and shown further down, which keeps the popup's Close on the
  // common path.
  try {
    response = co_await UniversalRequest::PutRequest(NetworkConstant::ENDPOINT_CURRENT_USER, body);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("RegistrateFull: ") + e.what());
    failed = true;
  }
  if (failed) {
    // The popup interrupts the user, while the line beside the field remains after it is
    // dismissed.
    ShowTextOkeyPopup("Ошибка", "Неудалось привязать почту, попробуй ещё раз");
    SetText(emailValid, "Ошибка, попробуй ещё раз");
    SetActive(emailValid, true);
  } else if (response.second == 200) {
    SetActive(emailValid, false);
    ui::GameEvents::Send("AuthAccount");
    // The account's local information predates the new address, so a refresh is requested once the
    // server has accepted it.
    Account::Instance()->UpdateInformation();
    ShowMessagePopup("\u0421onfirmationMail", mail);  // the name starts with a Cyrillic Es
    TesmarGroup::Analytics::AnalyticsEventManager::SendAnalyticsEvent("User_FullRegistrate");
    engine::Debug::Log("Success full registrate");
  } else if (response.second == 422) {
    // 422 is read as an address already in use, the one refusal with its own wording; other codes
    // get the general text.
    SetText(emailValid, "Почта уже занята");
    SetActive(emailValid, true);
    engine::Debug::Log("The email has already been taken.");
  } else {
    SetText(emailValid, "Ошибка при регистрации");
    SetActive(emailValid, true);
    engine::Debug::Log("Failed full registrate");
  }
  processing.Close();
}

namespace {

const engine::ComponentType& kRegistrateFull = engine::RegisterComponent<RegistrateFull>("RegistrateFull")
                                                   .Field("email", &RegistrateFull::email)
                                                   .Field("password", &RegistrateFull::password)
                                                   .Field("emailValid", &RegistrateFull::emailValid)
                                                   .Operation("SendRequest", &RegistrateFull::SendRequest);

}  // namespace
