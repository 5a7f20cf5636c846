/*
 * Connects the online list template to the request layer, the account and the player prefs. The
 * functions keep no state: the sign-in checks ask the account afresh at each call, and stored
 * copies live in the player prefs. A list calls Get, and after a 401 with the bearer token it
 * calls RefreshToken and then Get once more. Its status subscription is tied to the owner pointer,
 * which StopListening needs again.
 */
#include "app/content/online_list_requests.h"

#include "app/account/account.h"
#include "app/network/account_access.h"
#include "app/network/internet_connection.h"
#include "app/network/universal_request.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

namespace OnlineLists {

namespace {
using TesmarGroup::Network::Account;
using TesmarGroup::Network::AccountLocator;
using TesmarGroup::Network::UniversalRequest;
using TesmarGroup::Utiles::InternetConnection;

// Without an account the status is None, so bearer lists count as signed out while basic ones
// still pass the checks below.
AccountStatus Status() {
  auto* account = AccountLocator::Get();
  return account ? account->GetAccountStatus() : AccountStatus::None;
}
}  // namespace

bool SignedInForStart(bool isBasicAuth) {
  const AccountStatus status = Status();
  return isBasicAuth || status == AccountStatus::Authorize || status == AccountStatus::NonConfirmedAuthorize;
}

// Stricter than SignedInForStart: with NonConfirmedAuthorize a bearer list fetches at its start,
// but a status change to that value makes GetData call OnFailedGetData.
bool SignedInForFetch(bool isBasicAuth) { return isBasicAuth || Status() == AccountStatus::Authorize; }

bool NetworkAvailable() { return InternetConnection::IsNetworkAvailable(); }
bool NetworkAvailableWithPopup() { return InternetConnection::IsNetworkAvailableWithPopup(); }

// The endpoint is taken by value so that the coroutine owns its text while suspended, whatever
// happens to the caller's string.
engine::Task<ResponsePair> Get(std::string endpoint, bool basicAuth) {
  if (basicAuth) co_return co_await UniversalRequest::GetWebRequestBasicAuth(std::move(endpoint));
  co_return co_await UniversalRequest::GetWebRequest(std::move(endpoint));
}

// Reports no result: a refresh that failed shows only in the answer to the caller's next Get.
engine::Task<void> RefreshToken() {
  if (auto* account = AccountLocator::Get()) co_await account->UpdateBearerToken();
}

void ListenToAccountStatus(engine::Component* owner, std::function<void()> onChange) {
  Account::OnUpdateAccountStatus.Subscribe(owner, std::move(onChange));
}

// The list's callback captures a raw pointer to the list, so this must run before the list is
// gone.
void StopListening(engine::Component* owner) { Account::OnUpdateAccountStatus.UnsubscribeAll(owner); }

// The key check tells a missing copy apart from a stored empty text.
std::optional<std::string> StoredCopy(const std::string& key) {
  if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  return engine::PlayerPrefs::GetString(key);
}

void StoreCopy(const std::string& key, const std::string& text) { engine::PlayerPrefs::SetString(key, text); }

void LogEmptyEndpoint() { engine::Debug::LogError("Endpoint can't be empty!"); }
void LogFailed() { engine::Debug::LogError("Get list data failed"); }
void LogSuccess(const std::string& text) { engine::Debug::Log("Get data success:\n" + text); }
void LogLoadFromCache() { engine::Debug::Log("Load from json"); }
void LogNoStoredCopy(const std::string& key) { engine::Debug::LogError("No stored copy of the list " + key); }
void LogUnparsable(const std::string& endpoint, const std::string& error) {
  engine::Debug::LogError("The list " + endpoint + " does not parse: " + error);
}
// Logged as information, not as an error, because the newer request decides what the list shows.
void LogOvertaken(const std::string& endpoint) {
  engine::Debug::Log("The answer of " + endpoint + " is dropped: a newer request of the list was made");
}

}  // namespace OnlineLists
