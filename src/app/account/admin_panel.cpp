/*
 * Signs in with the configured administrator credentials and sends form requests about the user
 * held by Account. Init must store the credentials before Start, which launches the sign-in
 * coroutine. Each button method builds a body and passes it through Send to SendAdminRequest,
 * which attaches the administrator token. A 200 answer makes Account fetch its profile again, so
 * the change shows up through the normal account events.
 */
#include "app/account/admin_panel.h"

#include "app/account/account.h"
#include "app/network/form_body.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/json.h"

using TesmarGroup::Network::Account;
using TesmarGroup::Network::BearerToken;
using TesmarGroup::Network::FormValue;
using TesmarGroup::Network::NetworkConstant;
using TesmarGroup::Network::UniversalRequest;

namespace {

constexpr const char* ENDPOINT_ADMIN_SETLEVEL = "/api/admin/setlevel";
constexpr const char* ENDPOINT_ADMIN_DAILY = "/api/admin/daily";
constexpr const char* ENDPOINT_ADMIN_NEWDAYLY = "/api/admin/newdayly";

}  // namespace

void AdminPanel::Init(const platform::BuildSettings& config) {
  _adminUsername = config.admin_username;
  _adminPassword = config.admin_password;
  if (!_adminPassword.empty()) engine::Debug::AddSecret(_adminPassword);
}

void AdminPanel::Start() {
  // An empty record is installed first, so bearerToken() is non-null while the sign-in is still
  // running.
  _bearerToken.emplace();
  _loginFinished = false;
  StartCoroutine(LoginAdmin(), "AdminPanel.LoginAdmin");
}

engine::Task<void> AdminPanel::LoginAdmin() {
  if (_adminUsername.empty() || _adminPassword.empty()) {
    engine::Debug::Log("Login Admin Failed");
    _loginFinished = true;
    co_return;
  }
  const std::string body = "grant_type=" + FormValue("password") + "&username=" + FormValue(_adminUsername) +
                           "&password=" + FormValue(_adminPassword) +
                           "&client_id=" + FormValue(NetworkConstant::CLIENT_ID) +
                           "&client_secret=" + FormValue(NetworkConstant::CLIENT_SECRET);
  // The administrator uses the same password grant endpoint and client values as the constants
  // define, but the answer stays in this panel and never reaches Account.
  auto [text, code] = co_await UniversalRequest::PostWebRequest(NetworkConstant::ENDPOINT_AUTH, body);
  std::optional<BearerToken> token;
  if (code == 200 && !text.empty()) {
    // A 200 whose body is empty or does not parse leaves the token unset and is logged as a failed
    // sign-in.
    if (json::Result<BearerToken> parsed = json::Deserialize<BearerToken>(text)) token = std::move(*parsed);
  }
  if (token) {
    if (!token->Access_token().empty()) engine::Debug::AddSecret(token->Access_token());
    if (!token->Refresh_token().empty()) engine::Debug::AddSecret(token->Refresh_token());
    _bearerToken = std::move(token);
  } else {
    engine::Debug::Log("Login Admin Failed");
  }
  // Set last, after the token is in place, so whoever sees true also sees the final record; on
  // failure that is still the empty one from Start.
  _loginFinished = true;
}

// Names the user signed in to Account, not the administrator, and is read anew at each press.
std::string AdminPanel::UsernamePair() {
  return "username=" + FormValue(Account::Instance()->GetUserInformation()->Username());
}

void AdminPanel::SetLevel() {
  // Without an input field the level is sent empty. For user anna and a typed 5 the body is
  // "username=anna&level=5"; the text is not checked for being a number here.
  const std::string level = lvlInput ? lvlInput->text() : std::string();
  Send(ENDPOINT_ADMIN_SETLEVEL, UsernamePair() + "&level=" + FormValue(level), "Update level success",
       "Update level Failed");
}

void AdminPanel::SetBonus() {
  Send(ENDPOINT_ADMIN_DAILY, UsernamePair(), "Bonus update success", "Bonus update Failed");
}

void AdminPanel::NewDaily() {
  Send(ENDPOINT_ADMIN_NEWDAYLY, UsernamePair(), "New daily update success", "New daily update Failed");
}

void AdminPanel::OpenSubjects() {
  Send(ENDPOINT_ADMIN_DAILY, UsernamePair(), "Bonus update success", "Bonus update Failed");
}

void AdminPanel::Send(const char* endpoint, std::string postData, const char* success, const char* failure) {
  StartCoroutine(SendAdminRequest(endpoint, std::move(postData), success, failure), "AdminPanel.Send");
}

// The texts are taken as strings by value because the coroutine keeps using them after Send has
// returned.
engine::Task<void> AdminPanel::SendAdminRequest(std::string endpoint, std::string postData, std::string success,
                                                std::string failure) {
  // Read at the press: before the sign-in has ended this is the empty token.
  std::string token = _bearerToken ? _bearerToken->Access_token() : std::string();
  auto [text, code] =
      co_await UniversalRequest::PostAdminWebRequest(std::move(endpoint), std::move(postData), std::move(token));
  if (code == 200) {
    engine::Debug::Log(success);
    // The profile is fetched only after a 200; any other code just logs the failure text and
    // leaves the account as it was.
    Account::Instance()->UpdateInformation();
  } else {
    engine::Debug::Log(failure);
  }
}

namespace {

const engine::ComponentType& kAdminPanel = engine::RegisterComponent<AdminPanel>("AdminPanel")
                                               .Field("lvlInput", &AdminPanel::lvlInput)
                                               .Operation("SetLevel", &AdminPanel::SetLevel)
                                               .Operation("SetBonus", &AdminPanel::SetBonus)
                                               .Operation("NewDaily", &AdminPanel::NewDaily)
                                               .Operation("OpenSubjects", &AdminPanel::OpenSubjects);

}  // namespace
