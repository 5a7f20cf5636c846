/*
 * Checks that the two typed passwords match and sends the new one by PUT, as JSON, to the endpoint
 * the first recovery step posts to. The address and code come from the static Email and Pincode,
 * so both must be set before SendRequest builds the body. The answer then decides between an event
 * for the UI and a red message carrying the status.
 */
#include "app/account/screens/restore_password.h"

#include "app/account/screens/screen_kit.h"
#include "app/account/user_information.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

using namespace AccountScreens;
using namespace TesmarGroup::Network;

void RestorePassword::OnEnable() {
  Clear(password);
  Clear(passwordConfirm);
  // The colour is set along with the text because a failed attempt leaves the label red.
  SetText(tip, "Введите новый пароль", DefaultColor);
}

void RestorePassword::SendRequest() {
  if (!TesmarGroup::Utiles::InternetConnection::IsNetworkAvailableWithPopup()) {
    ShowTextOkeyPopup("Ошибка", "Нет интернет соединения");
    return;
  }
  const std::string pass = TextOf(password);
  if (pass != TextOf(passwordConfirm)) {
    SetText(tip, "Пароли не совпадают!", RedErrorColor);
    return;
  }
  // The arguments share one type, so only their order tells them apart: the four nulls stand for
  // card number, avatar, info and region. ToJson(true) drops nulls, which leaves email, password
  // and pin in the text.
  const std::string body =
      UserDataUpdate(Email, pass, std::nullopt, std::nullopt, std::nullopt, std::nullopt, Pincode).ToJson(true);
  StartCoroutine(SendRoutine(body), "RestorePassword.SendRequest");
}

engine::Task<void> RestorePassword::SendRoutine(std::string body) {
  const ResponsePair response =
      co_await UniversalRequest::PutWebRequest(NetworkConstant::ENDPOINT_RESTORE_USER, std::move(body));
  if (response.second == 200) {
    ui::GameEvents::Send("RestoreSuc");
    engine::Debug::Log("Success RequireRestorePassword");
  } else {
    SetText(tip, "Неудалось сменить пароль " + std::to_string(response.second), RedErrorColor);
    engine::Debug::Log("Failed RequireRestorePassword");
  }
}

namespace {

const engine::ComponentType& kRestorePassword = engine::RegisterComponent<RestorePassword>("RestorePassword")
                                                    .Field("password", &RestorePassword::password)
                                                    .Field("passwordConfirm", &RestorePassword::passwordConfirm)
                                                    .Field("tip", &RestorePassword::tip)
                                                    .Operation("SendRequest", &RestorePassword::SendRequest);

}  // namespace
