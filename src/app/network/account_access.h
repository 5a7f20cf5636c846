#pragma once
// What the request layer needs of the account: its status, its token record and the token
// refresh. The account installs itself in the locator while it lives; no account installed
// reads as not signed in.
#include "app/network/bearer_token.h"
#include "app/shared/account_status.h"
#include "platform/engine/task.h"

namespace TesmarGroup::Network {

class IAccountAccess {
 public:
  virtual ~IAccountAccess() = default;
  virtual AccountStatus GetAccountStatus() const = 0;
  virtual void SetAccountStatus(AccountStatus status) = 0;
  // Null when the account holds no token record.
  virtual const BearerToken* GetBearerToken() const = 0;
  // Refreshes the token record and stores it; signs out when the refresh fails.
  virtual engine::Task<void> UpdateBearerToken() = 0;
  // Wipes the stored settings and returns to the signed-out state (a refused token refresh).
  virtual void Logout() {}
};

class AccountLocator {
 public:
  static IAccountAccess* Get();
  // Callers keep no reference: read it again at every use.
  static void Set(IAccountAccess* account);
  static void Reset() { Set(nullptr); }
};

}  // namespace TesmarGroup::Network
