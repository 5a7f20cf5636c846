/*
 * Takes the address typed on the screen, checks its form and the connection, then posts it with
 * the client credentials to the restore endpoint. A 200 answer stores the address in
 * RestorePassword::Email, which the password screen reads when it builds its own request, and
 * raises an event for the UI. Other statuses show the same hint as a malformed address.
 */
#include "app/account/screens/require_restore_password.h"

#include "app/account/screens/restore_password.h"
#include "app/account/screens/screen_kit.h"
#include "app/account/screens/validate_email.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

using namespace AccountScreens;
using namespace TesmarGroup::Network;

void RequireRestorePassword::OnEnable() {
  Clear(email);
  SetActive(tip, false);
}

void RequireRestorePassword::SendRequest() {
  const std::string mail = TextOf(email);
  if (!ValidateEmail::IsValid(mail)) {
    SetActive(tip, true);
    return;
  }
  if (!TesmarGroup::Utiles::InternetConnection::IsNetworkAvailableWithPopup()) return;
  // The routine gets its own copy of the text, so edits made to the field while the request runs
  // change neither the body nor the address stored afterwards.
  StartCoroutine(SendRoutine(mail), "RequireRestorePassword.SendRequest");
}

engine::Task<void> RequireRestorePassword::SendRoutine(std::string mail) {
  const std::string body = FormPair("email", mail) + "&" + FormPair("client_id", NetworkConstant::CLIENT_ID) + "&" +
                           FormPair("client_secret", NetworkConstant::CLIENT_SECRET);
  const ResponsePair response = co_await UniversalRequest::PostRequest(NetworkConstant::ENDPOINT_RESTORE_USER, body);
  if (response.second == 200) {
    // Stored before the event goes out, so a listener that opens the next screen finds the address
    // already set.
    RestorePassword::Email = mail;
    ui::GameEvents::Send("RequireRestoreSuccess");
    engine::Debug::Log("Success RequireRestorePassword");
  } else {
    SetActive(tip, true);
    engine::Debug::Log("Failed RequireRestorePassword: " + std::to_string(response.second) + "\n" + response.first);
  }
}

namespace {

const engine::ComponentType& kRequireRestorePassword =
    engine::RegisterComponent<RequireRestorePassword>("RequireRestorePassword")
        .Field("email", &RequireRestorePassword::email)
        .Field("tip", &RequireRestorePassword::tip)
        .Operation("SendRequest", &RequireRestorePassword::SendRequest);

}  // namespace
