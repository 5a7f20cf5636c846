#pragma once
// The account singleton: owns the status, the token record, the profile, the owned-collection
// list and the push token of the one signed-in user, runs the account's server calls, keeps the
// profile and token encrypted in the stored settings, and announces every change.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TesmarGroup.Utility/singleton.h"
#include "app/account/status_levels.h"
#include "app/account/user_information.h"
#include "app/network/account_access.h"
#include "app/network/bearer_token.h"
#include "app/shared/account_status.h"
#include "platform/engine/events.h"
#include "platform/engine/task.h"

namespace TesmarGroup::Network {

// Results of CreateUser besides HTTP status codes (answers 422 mapped by their error texts).
namespace CreateUserResult {
inline constexpr int64_t UsernameTaken = 1;
inline constexpr int64_t UsernameNotAcceptable = 2;
inline constexpr int64_t EmailTaken = 3;
}  // namespace CreateUserResult

// How a token refresh ended.
enum class RefreshOutcome {
  Refreshed,  // a new record is installed and stored
  Failed,     // the server could not be reached or answered errors; the session is kept
  SignedOut,  // the server refused the refresh token; the account signed out
};

class Account : public TesmarGroup::Singleton<Account>, public IAccountAccess {
 public:
  // Synchronous, on the main thread, in subscription order. Static so that views may subscribe
  // before the account exists and keep their subscription when it is replaced.
  static inline engine::Static<engine::Event<>> OnUpdateAccountInformation;  // anything about the account changed
  static inline engine::Static<engine::Event<>> OnUpdateAccountStatus;       // the status changed (fired first)
  static inline engine::Static<engine::Event<>> OnUpdateCollectionData;      // the collection list was pushed

  // The account that is alive, or null (does not create one, unlike Instance()).
  static Account* Live();

  // Status; the setter ignores the current value, else fires the status event, then the
  // information event.
  AccountStatus GetAccountStatus() const override { return _accountStatus; }
  void SetAccountStatus(AccountStatus status) override;
  bool IsReady() const { return _accountStatus != AccountStatus::None; }

  // Null when no token record is held.
  const BearerToken* GetBearerToken() const override { return _bearerToken ? &*_bearerToken : nullptr; }
  StatusLevels& GetStatusLevels() { return _statusLevels; }
  // Never null once the account has started.
  const std::shared_ptr<UserInformation>& GetUserInformation() const { return _userInformation; }
  const std::vector<std::string>& GetCollection() const { return _collection; }

  const std::string& GetFirebaseToken() const { return _firebaseToken; }
  // A new value is kept, registered with the server when due, and announced; an equal one does
  // nothing.
  void SetFirebaseToken(const std::string& token);

  // 200, an HTTP status, or a CreateUserResult for an answer 422.
  engine::Task<int64_t> CreateUser(std::string username, std::string email, std::string password);
  // postData: the ready-made form body of the password grant. Returns the HTTP status.
  engine::Task<int64_t> LoginUser(std::string postData);
  // Refreshes the token record and stores it; signs out when the server refuses the refresh
  // token (other failures keep the session and leave the retry popup to the user).
  engine::Task<void> UpdateBearerToken() override;
  // The same, telling how it ended. A call while a refresh runs waits for that one and
  // shares its outcome.
  engine::Task<RefreshOutcome> TryUpdateBearerToken();

  // Fetches the current user (fire and forget): Authorize on success, else
  // NonConfirmedAuthorize with the error popup.
  void UpdateInformation();
  // Populates the profile from a JSON text, re-registers the push token, saves.
  void UpdateInformation(const std::string& data);
  // Sends a profile change (JSON) to the server (fire and forget).
  void UpdateUserData(std::string postData);

  void UpdateCollectionData();
  void UpdateCollectionData(const std::string& newCollectionElement);
  void SyncCollectionData();

  // Registers the push token with the server when due (fire and forget).
  void UpdateFirebaseToken();

  void SaveInformation();
  void LoadPrefSettings();
  // Wipes every stored setting and starts again from nothing.
  void Logout() override;

  // The body SyncCollectionData sends: {"collections":[...], "avatar":"..."}.
  static std::string CollectionSyncJson(const std::vector<std::string>& collection, const std::string& avatar);
  // The code of an answer 422 to the registration (422 when the body maps to nothing).
  static int64_t MapRegistrationErrors(const std::string& body);

 public:
  // A world that closes destroys objects without their hooks: the locator must not keep us.
  ~Account() override;

 protected:
  void OnAwake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void InstallUserInformation(std::shared_ptr<UserInformation> information);
  void CheckLvlUp();
  void CheckBan();

  engine::Task<void> UpdateInformationRoutine();
  engine::Task<void> UpdateUserDataRoutine(std::string postData);
  engine::Task<void> UpdateFirebaseTokenRoutine();
  // Starts a routine that ends with this account.
  void Run(engine::Task<void> routine, std::string label);

  AccountStatus _accountStatus = AccountStatus::None;
  std::optional<BearerToken> _bearerToken;
  StatusLevels _statusLevels;
  std::shared_ptr<UserInformation> _userInformation = std::make_shared<UserInformation>();
  std::vector<std::string> _collection;
  std::string _firebaseToken;
  bool _firebaseTokenUpdate = true;
  bool _showBanPopup = true;
  int _lvl = 0;
  bool _started = false;
  bool _sendingFirebaseToken = false;
  uint64_t _logouts = 0;     // tells a refresh whether the account signed out meanwhile
  bool _wipeFailed = false;  // during a sign-out whose wipe of the stored settings failed
  // One refresh grant at a time; callers that overlap it share its outcome.
  bool _refreshing = false;
  uint64_t _refreshesEnded = 0;
  std::optional<RefreshOutcome> _lastRefresh;  // empty while one runs or after one was stopped
};

}  // namespace TesmarGroup::Network
