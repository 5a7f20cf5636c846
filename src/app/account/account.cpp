/*
 * Holds the app's sign-in state: the user profile, bearer token, collection list and Firebase
 * token, with events raised as they change. Start leads to Initialize, which restores the stored
 * profile and token, then either fetches fresh data or settles on a status that needs no request.
 * Server calls run as coroutines over these shared members, which other calls can change during a
 * wait. Logout clears the stored and held state and goes through Initialize again.
 */
#include "app/account/account.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/network/error_json.h"
#include "app/network/form_body.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "app/shared/analytics_event_manager.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/process_state.h"
#include "platform/ui_views.h"

namespace TesmarGroup::Network {

namespace {

// A handle, not a pointer: a world that closes destroys its objects without their hooks.
struct LiveAccount {
  engine::Handle<Account> handle;
};
engine::Handle<Account>& LiveHandle() { return engine::ProcessState::Of<LiveAccount>().handle; }

constexpr const char* kCollectionDataKey = "CollectionData";
constexpr const char* kFirebaseTokenKey = "FirebaseToken";
constexpr const char* kFirstStartKey = "FirstStart";

void ShowPopup(const std::string& name, const std::string& title, const std::string& message, bool onOverlay) {
  Popup::PopupEventArgs popup;
  popup.PopupName = name;
  popup.Title = title;
  popup.Message = message;
  popup.HideOnBackButton = true;
  popup.HideOnClickOverlay = onOverlay;
  Popup::PopupManager::ShowPopup(popup);
}

// A profile change may carry a password or a pin: the log line shows the rest.
std::string Loggable(const std::string& postData) {
  // The false argument turns parse exceptions off; text that is not JSON comes back as a discarded
  // value instead.
  nlohmann::json body = nlohmann::json::parse(postData, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return postData;
  // contains comes first because operator[] would insert a missing key as null. A null value is
  // left as it is, so the log still shows that none was given.
  for (const char* secret : {"password", "pin"})
    if (body.contains(secret) && !body[secret].is_null()) body[secret] = "***";
  return body.dump();
}

// Folds a missing list and an empty one into nullopt, so callers compare against one "no message"
// case.
std::optional<std::string> FirstText(const std::optional<std::vector<std::string>>& list) {
  if (!list || list->empty()) return std::nullopt;
  return list->front();
}

}  // namespace

Account* Account::Live() { return LiveHandle().Get(); }

void Account::OnAwake() {
  // Only the account that Instance() returns becomes the live one; Start and OnDestroy compare
  // with that handle, so a duplicate neither initializes nor clears anything.
  if (Instance() != this) return;  // a second account destroys itself
  LiveHandle() = this;
  AccountLocator::Set(this);
}

void Account::Start() {
  // _started keeps a repeated Start from restoring the stored state over the current one.
  if (LiveHandle().Get() != this || _started) return;
  _started = true;
  Initialize();
}

Account::~Account() {
  // Covers destruction without OnDestroy, which would leave the locator pointing at a dead object.
  // The comparison spares an account that has registered since.
  if (AccountLocator::Get() == this) AccountLocator::Reset();
}

void Account::OnDestroy() {
  if (LiveHandle().Get() != this) return;
  LiveHandle().Reset();
  if (AccountLocator::Get() == this) AccountLocator::Reset();
  if (_userInformation) _userInformation->Disponse();
}

void Account::Run(engine::Task<void> routine, std::string label) {
  StartCoroutine(std::move(routine), std::move(label));
}

// The new status is stored before the events fire, so listeners read the new value. Setting the
// current status again raises nothing.
void Account::SetAccountStatus(AccountStatus status) {
  if (status == _accountStatus) return;
  _accountStatus = status;
  OnUpdateAccountStatus.Invoke();
  OnUpdateAccountInformation.Invoke();
}

// Restores the account and picks a status. No user name means NonAuthorize; a stored token leads
// to a fetch when online and to NonConfirmedAuthorize when offline; a user name without a token
// gives Onboarding or NonAuthorize. Logout calls this too, so it must cope with a store that was
// just wiped.
void Account::Initialize() {
  if (_wipeFailed) {
    // What is stored belongs to the user who just signed out: start from nothing, as a wipe
    // that held would.
    _collection.clear();
    InstallUserInformation(std::make_shared<UserInformation>());
  } else {
    LoadPrefSettings();
    // The profile first: its user name is the salt of the stored token.
    InstallUserInformation(UserInformation::GetUserInformationFromCache());
  }
  const std::string username = _userInformation->Username();
  if (username.empty()) {
    SetAccountStatus(AccountStatus::NonAuthorize);
    return;
  }
  // An unreadable stored token is logged and treated as absent, so startup goes on without it.
  try {
    _bearerToken = BearerToken::GetBearerTokenFromCache(username);
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    _bearerToken.reset();
  }
  if (_bearerToken) {
    if (Utiles::InternetConnection::IsNetworkAvailable()) {
      UpdateInformation();
    } else {
      SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
      // The connection event can fire after this object is gone, so the callback holds a handle
      // that then yields null and not a raw this.
      engine::Handle<Account> self(this);
      // A sign-out meanwhile leaves nothing to fetch: the fetch would fail and report the
      // signed-out account as signed in but not refreshed.
      Utiles::InternetConnection::OnConnectToInternet += [self] {
        if (Account* account = self.Get(); account && account->_bearerToken) account->UpdateInformation();
      };
    }
    return;
  }
  // A missing key reads as 1, so the first pass chooses Onboarding and writes 0; later passes
  // choose NonAuthorize.
  if (engine::PlayerPrefs::GetInt(kFirstStartKey, 1) == 1) {
    engine::PlayerPrefs::SetInt(kFirstStartKey, 0);
    SetAccountStatus(AccountStatus::Onboarding);
  } else {
    SetAccountStatus(AccountStatus::NonAuthorize);
  }
}

void Account::LoadPrefSettings() {
  auto collection =
      json::Deserialize<std::vector<std::string>>(engine::PlayerPrefs::GetString(kCollectionDataKey, "[]"));
  // On unreadable data the list in memory stays as it was.
  if (collection)
    _collection = std::move(*collection);
  else
    engine::Debug::LogError("Stored collection list unreadable: " + collection.Error());
  std::string token = engine::PlayerPrefs::GetString(kFirebaseTokenKey);
  // Only the value is restored, without marking it for sending: SetFirebaseToken returns early
  // when given the same token again.
  if (!token.empty()) _firebaseToken = token;
}

// Replaces the profile object and wires its updates to the account. The old object is disposed of
// first, and the account event fires before the new listeners are attached, so installing a
// profile does not itself run the level and ban checks.
void Account::InstallUserInformation(std::shared_ptr<UserInformation> information) {
  if (_userInformation) _userInformation->Disponse();
  _userInformation = std::move(information);
  OnUpdateAccountInformation.Invoke();
  engine::Handle<Account> self(this);
  _userInformation->onUpdate.AddListener([] { OnUpdateAccountInformation.Invoke(); });
  _userInformation->onUpdate.AddListener([self] {
    // The profile is shared and can outlive the account, hence the handle in these listeners.
    if (Account* account = self.Get()) account->CheckLvlUp();
  });
  _userInformation->onUpdate.AddListener([self] {
    if (Account* account = self.Get()) account->CheckBan();
  });
}

// Returns the HTTP status, or a CreateUserResult code when a 422 names a known cause. A request
// that throws leaves the status at 0, which ends in NonAuthorize like any other refusal.
engine::Task<int64_t> Account::CreateUser(std::string username, std::string email, std::string password) {
  engine::Handle<Account> self(this);
  using TesmarGroup::Network::FormValue;
  // Values reach the server exactly as typed (the request layer unescapes each piece).
  const std::string body = "client_id=" + FormValue(NetworkConstant::CLIENT_ID) +
                           "&client_secret=" + FormValue(NetworkConstant::CLIENT_SECRET) +
                           "&username=" + FormValue(username) + "&email=" + FormValue(email) +
                           "&password=" + FormValue(password);
  ResponsePair response{"", 0};
  try {
    response = co_await UniversalRequest::PostWebRequest(NetworkConstant::ENDPOINT_CREATE_USER, body);
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  // The account may have been destroyed during the request; from here on members are touched, so
  // only the status is returned.
  if (!self) co_return response.second;
  int64_t result = response.second;
  if (response.second == 200 && !response.first.empty()) {
    if (auto information = UserInformation::FromJson(response.first))
      InstallUserInformation(std::move(information));
    else
      engine::Debug::LogError("Create user: the answer is not a user");
    Analytics::AnalyticsEventManager::SendAnalyticsEvent("User_Registrate");
    engine::Debug::Log("Create user success");
  } else {
    SetAccountStatus(AccountStatus::NonAuthorize);
    if (response.second == 422) {
      result = MapRegistrationErrors(response.first);
      engine::Debug::LogError("Registarate - " + std::to_string(result));
    }
  }
  engine::Debug::Log("Create user " + std::to_string(result) + "/n" + response.first);
  co_return result;
}

int64_t Account::MapRegistrationErrors(const std::string& body) {
  json::Result<ErrorJSON> error = json::Deserialize<ErrorJSON>(body);
  // An unreadable body, or one without an errors object, keeps the plain 422.
  if (!error || !error->errors) return 422;
  int64_t result = 422;
  if (std::optional<std::string> username = FirstText(error->errors->username)) {
    if (*username == "The username has already been taken.")
      result = CreateUserResult::UsernameTaken;
    else if (*username == "Not acceptable.")
      result = CreateUserResult::UsernameNotAcceptable;
    else if (*username == "The email has already been taken.")
      result = CreateUserResult::EmailTaken;
  }
  // Checked last so that a taken email overrides any username result: "Not acceptable." for the
  // username together with a taken email gives EmailTaken.
  if (FirstText(error->errors->email) == std::optional<std::string>("The email has already been taken."))
    result = CreateUserResult::EmailTaken;
  return result;
}

// Returns the HTTP status, not whether a token was obtained: a 200 with an unreadable body still
// returns 200, while the account status becomes NonAuthorize. Callers that need the sign-in state
// should read the account status.
engine::Task<int64_t> Account::LoginUser(std::string postData) {
  engine::Handle<Account> self(this);
  ResponsePair response{"", 0};
  try {
    response = co_await UniversalRequest::PostWebRequest(NetworkConstant::ENDPOINT_AUTH, std::move(postData));
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  if (!self) co_return response.second;
  std::optional<BearerToken> token;
  if (response.second == 200 && !response.first.empty()) {
    json::Result<BearerToken> parsed = json::Deserialize<BearerToken>(response.first);
    if (parsed)
      token = std::move(*parsed);
    else
      engine::Debug::LogError("Login user: the answer is not a token");
  }
  if (token) {
    _bearerToken = std::move(token);
    // The token is stored first because this fetch acts for the user who just signed in; the
    // status changes only when the fetch ends.
    UpdateInformation();
    Analytics::AnalyticsEventManager::SendAnalyticsEvent("User_Login");
  } else {
    SetAccountStatus(AccountStatus::NonAuthorize);
  }
  engine::Debug::Log("Login user  " + std::to_string(response.second));
  co_return response.second;
}

engine::Task<void> Account::UpdateBearerToken() { co_await TryUpdateBearerToken(); }

engine::Task<RefreshOutcome> Account::TryUpdateBearerToken() {
  engine::Handle<Account> self(this);
  // The server spends a refresh token on its first use: a second grant with it would be
  // refused and sign the user out, so a caller that comes meanwhile waits for this one. A
  // refresh that was stopped halfway tells nothing: the caller then refreshes itself.
  while (_refreshing) {
    // Waiting on the count and not on the flag notices the end even if another refresh starts
    // before the next frame: a waiter that saw 4 leaves as soon as the count is 5.
    const uint64_t ended = _refreshesEnded;
    while (self && self->_refreshesEnded == ended) co_await engine::NextFrame();
    if (!self) co_return RefreshOutcome::Failed;
    // Empty when the awaited refresh was stopped halfway. The outer loop then tests the flag
    // again, since another waiter may already have begun a new one.
    if (_lastRefresh) co_return *_lastRefresh;
  }
  // Ends the shared grant also when the routine is stopped halfway.
  struct RefreshEnd {
    engine::Handle<Account> account;
    ~RefreshEnd() {
      if (Account* a = account.Get()) {
        a->_refreshing = false;
        ++a->_refreshesEnded;
      }
    }
  };
  _refreshing = true;
  // Cleared before the wait so that an interrupted refresh cannot hand its waiters the outcome of
  // an earlier one.
  _lastRefresh.reset();
  RefreshEnd end{self};
  // Snapshot of the sign-out count: if it differs after the wait, an empty result means SignedOut
  // and not Failed.
  const uint64_t logouts = _logouts;
  const std::string refreshToken = _bearerToken ? _bearerToken->Refresh_token() : std::string();
  std::optional<BearerToken> token = co_await BearerToken::RefreshToken(refreshToken);
  if (!self) co_return RefreshOutcome::Failed;
  engine::Debug::Log("Refresh token");
  if (token) {
    _bearerToken = std::move(token);
    SaveInformation();
    _lastRefresh = RefreshOutcome::Refreshed;
  } else {
    // A refused refresh token has signed the account out already.
    _lastRefresh = _logouts != logouts ? RefreshOutcome::SignedOut : RefreshOutcome::Failed;
  }
  co_return *_lastRefresh;
}

void Account::UpdateInformation() { Run(UpdateInformationRoutine(), "UpdateInformation"); }

engine::Task<void> Account::UpdateInformationRoutine() {
  // The local shared_ptr keeps this profile alive through the wait, even if InstallUserInformation
  // replaces the member meanwhile.
  std::shared_ptr<UserInformation> information = _userInformation;
  std::optional<bool> fetched = co_await information->Update();
  if (!fetched) co_return;  // signed out by a refused refresh
  if (*fetched) {
    // Must come before the Firebase call, which does nothing unless the status is Authorize.
    SetAccountStatus(AccountStatus::Authorize);
    UpdateFirebaseToken();
    SaveInformation();
    engine::Debug::Log("Update account information");
  } else {
    SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
    ShowPopup("TextOkeyPopup", "Ошибка", "Неудалось обновить данные", false);
  }
}

void Account::UpdateInformation(const std::string& data) {
  if (_userInformation->Populate(data)) {
    engine::Debug::Log("Update user data success");
    // Populate filled the existing object, so its listeners are told here; they pass the change on
    // and run the level and ban checks.
    _userInformation->onUpdate.Invoke();
  } else {
    engine::Debug::Log("Update user data deserialize failed");
  }
  UpdateFirebaseToken();
  SaveInformation();
}

void Account::UpdateUserData(std::string postData) {
  Run(UpdateUserDataRoutine(std::move(postData)), "UpdateUserData");
}

engine::Task<void> Account::UpdateUserDataRoutine(std::string postData) {
  ResponsePair response{"", 0};
  try {
    // postData is not moved, because both log lines below still read it.
    response = co_await UniversalRequest::PutRequest(NetworkConstant::ENDPOINT_CURRENT_USER, postData);
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  if (response.second == 200) {
    engine::Debug::Log("Update data success \n" + Loggable(postData));
    UpdateInformation(response.first);
  } else {
    engine::Debug::LogError("Failed Update data \n" + Loggable(postData));
  }
}

// Merges the server's ids into the local list, keeping local order and skipping those already
// present. Local [a, b] with server [b, c] becomes [a, b, c] and is sent once; with nothing new,
// no request is made.
void Account::UpdateCollectionData() {
  auto server = json::Deserialize<std::vector<std::string>>(_userInformation->Collections());
  if (!server || server->empty()) return;
  bool appended = false;
  for (const std::string& id : *server) {
    if (std::find(_collection.begin(), _collection.end(), id) != _collection.end()) continue;
    _collection.push_back(id);
    appended = true;
  }
  if (appended) SyncCollectionData();
}

void Account::UpdateCollectionData(const std::string& newCollectionElement) {
  // An empty id adds nothing, yet the save and the sync still run.
  if (!newCollectionElement.empty()) _collection.push_back(newCollectionElement);
  SaveInformation();
  SyncCollectionData();
}

std::string Account::CollectionSyncJson(const std::vector<std::string>& collection, const std::string& avatar) {
  // json::Serialize supplies the quotes and escapes of the avatar, so the literal around it has
  // none.
  return "{\"collections\":" + json::Serialize(collection) + ", \"avatar\":" + json::Serialize(avatar) + "}";
}

void Account::SyncCollectionData() {
  // Kept so that the next run starts from the list the server was sent.
  engine::PlayerPrefs::SetString(kCollectionDataKey, json::Serialize(_collection));
  UpdateUserData(CollectionSyncJson(_collection, _userInformation->Avatar()));
  // Raised without waiting for the server's answer; listeners see the local list.
  OnUpdateCollectionData.Invoke();
}

void Account::SetFirebaseToken(const std::string& token) {
  if (token == _firebaseToken) return;
  _firebaseToken = token;
  // Marks the token as unsent before trying, so a token that arrives before sign-in waits until
  // UpdateInformationRoutine reaches Authorize and tries again.
  _firebaseTokenUpdate = true;
  UpdateFirebaseToken();
  OnUpdateAccountInformation.Invoke();
}

void Account::UpdateFirebaseToken() {
  if (!_firebaseTokenUpdate || _accountStatus != AccountStatus::Authorize || _firebaseToken.empty()) return;
  if (_sendingFirebaseToken) return;  // the routine in flight checks again when it ends
  _sendingFirebaseToken = true;
  Run(UpdateFirebaseTokenRoutine(), "UpdateFirebaseToken");
}

engine::Task<void> Account::UpdateFirebaseTokenRoutine() {
  // Stopped halfway (the object went inactive), the send must not stay marked in flight.
  struct InFlight {
    engine::Handle<Account> account;
    ~InFlight() {
      if (Account* a = account.Get()) a->_sendingFirebaseToken = false;
    }
  } inFlight{engine::Handle<Account>(this)};
  // A copy, because SetFirebaseToken may replace the member during the request; the comparison
  // below detects that.
  const std::string token = _firebaseToken;
  ResponsePair response{"", 0};
  try {
    response = co_await UniversalRequest::PostWebRequest(NetworkConstant::ENDPOINT_DEVICES,
                                                         "platform=android&deviceID=" + FormValue(token));
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  // Cleared before the retry below, which would otherwise stop at the in-flight check.
  _sendingFirebaseToken = false;
  if (response.second == 200) {
    // Stored only after the server accepted it, so a token whose send failed is not taken for a
    // known one at the next start.
    engine::PlayerPrefs::SetString(kFirebaseTokenKey, token);
    engine::Debug::Log("Firebase token update success");
    if (token == _firebaseToken)
      _firebaseTokenUpdate = false;
    else
      UpdateFirebaseToken();  // a newer token arrived meanwhile
  } else {
    engine::Debug::LogError("Firebase token update failed" + std::to_string(response.second) + "\n" + response.first);
  }
}

// Level 0 stands for "none seen yet", so the first level is recorded silently. After that 4 to 5
// sends only the analytics event, 5 to 6 also shows the popup, and an equal or lower level changes
// nothing.
void Account::CheckLvlUp() {
  const int level = _userInformation->Level();
  if (_lvl == 0) {
    _lvl = level;
    return;
  }
  if (_lvl >= level) return;
  _lvl = level;
  if (level >= 6) ShowPopup("LevelUp", "", std::to_string(level), false);
  Analytics::AnalyticsEventManager::SendAnalyticsEvent("User_LvlUp");
}

void Account::CheckBan() {
  // A leaderboard position of -1 is what triggers the ban popup; clearing the flag below keeps
  // later profile updates from showing it again.
  if (!_showBanPopup || _userInformation->LeaderboardPosition() != -1) return;
  ShowPopup("BanAccount", "", "", true);
  _showBanPopup = false;
}

// Passes null for the token when there is none.
void Account::SaveInformation() { SaveAccountRecords(_userInformation.get(), _bearerToken ? &*_bearerToken : nullptr); }

void Account::Logout() {
  // Counted first, so a token refresh still waiting can tell that a sign-out happened.
  ++_logouts;
  engine::PlayerPrefs::DeleteAll();
  // The store may refuse the wipe (a full disk): the user is signed out all the same, and the
  // stored account is not read back below.
  _wipeFailed = engine::PlayerPrefs::HasKey(UserInformation::Key) || engine::PlayerPrefs::HasKey(BearerToken::Key);
  if (_wipeFailed)
    engine::Debug::LogError(
        "Sign-out: the stored settings could not be deleted; the signed-out account stays stored on this device");
  // Nothing of the signed-out user may sign the next requests, and the device is registered
  // again for whoever signs in next.
  _bearerToken.reset();
  _firebaseTokenUpdate = true;
  SetAccountStatus(AccountStatus::NonAuthorize);
  // DeleteAll removed this key too; without writing 0 back, the next read would default to 1 and
  // could choose Onboarding.
  engine::PlayerPrefs::SetInt(kFirstStartKey, 0);
  ui::GameEvents::Send("Logout");
  // Runs while _wipeFailed still holds the result of the wipe, since that flag decides whether the
  // store may be read. It is reset only afterwards.
  Initialize();
  _wipeFailed = false;
}

}  // namespace TesmarGroup::Network

namespace {

using TesmarGroup::Network::Account;
const engine::ComponentType& kAccount =
    engine::RegisterComponent<Account>("TesmarGroup.Network.Account")
        .Operation("Logout", &Account::Logout)
        .Operation("UpdateCollectionData", static_cast<void (Account::*)()>(&Account::UpdateCollectionData))
        .Operation("SyncCollectionData", &Account::SyncCollectionData);

}  // namespace
