/*
 * Sends the typed code with the address that RestorePassword holds and, when the server accepts
 * it, writes the code back to RestorePassword::Pincode and announces the step. RestorePassword's
 * static values are thus the link between the recovery screens.
 */
#include "app/account/screens/confirm_restore_password.h"

#include "app/account/screens/restore_password.h"
#include "app/account/screens/screen_kit.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

using namespace AccountScreens;
using namespace TesmarGroup::Network;

void ConfirmRestorePassword::OnEnable() {
  SetText(email, RestorePassword::Email.value_or(""));
  Clear(pincode);
  SetActive(tip, false);
}

void ConfirmRestorePassword::SendRequest() {
  if (!TesmarGroup::Utiles::InternetConnection::IsNetworkAvailableWithPopup()) {
    // The tip appears for a missing connection as well as for a refused code, and stays until the
    // screen is enabled again.
    SetActive(tip, true);
    return;
  }
  // The code is read once and passed by value, so editing the field during the request changes
  // neither what is sent nor what is stored.
  StartCoroutine(SendRoutine(TextOf(pincode)), "ConfirmRestorePassword.SendRequest");
}

engine::Task<void> ConfirmRestorePassword::SendRoutine(std::string pin) {
  HeadData headers{{"email", RestorePassword::Email.value_or("")}, {"pin", pin}};
  const ResponsePair response =
      co_await UniversalRequest::HeadWebRequest(NetworkConstant::ENDPOINT_RESTORE_USER, std::move(headers));
  if (response.second == 200) {
    // Stored before the event goes out, so whatever reacts to "ConfirmRestore" already finds the
    // accepted code.
    RestorePassword::Pincode = pin;
    ui::GameEvents::Send("ConfirmRestore");
    engine::Debug::Log("Success RequireRestorePassword");
  } else {
    SetActive(tip, true);
    incorrectPin.Invoke();
    engine::Debug::Log("Failed RequireRestorePassword");
  }
}

namespace {

const engine::ComponentType& kConfirmRestorePassword =
    engine::RegisterComponent<ConfirmRestorePassword>("ConfirmRestorePassword")
        .Field("email", &ConfirmRestorePassword::email)
        .Field("pincode", &ConfirmRestorePassword::pincode)
        .Field("tip", &ConfirmRestorePassword::tip)
        .Field("incorrectPin", &ConfirmRestorePassword::incorrectPin)
        .Operation("SendRequest", &ConfirmRestorePassword::SendRequest);

}  // namespace
