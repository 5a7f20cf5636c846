/*
 * Shows the user's level as a sprite on an image. OnEnable subscribes to account updates and
 * OnDisable ends the subscription, so the badge changes only while the component is enabled or
 * when UpdateStatus is called directly.
 */
#include "app/profile/account_status_fetch.h"

#include <algorithm>

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;

int AccountStatusFetch::SpriteIndex(int level, int count) {
  if (count <= 0) return -1;
  // With 7 sprites level 9 gives min(4, 6) = 4; with 3 sprites it gives 2. The empty list must be
  // ruled out first, as std::clamp needs an upper bound not below the lower.
  return std::clamp(level, 0, std::min(4, count - 1));
}

void AccountStatusFetch::OnEnable() {
  _subscription = Account::OnUpdateAccountInformation.Subscribe(this, [this] { UpdateStatus(); });
  // The event reports later changes only, so the present state is drawn here.
  UpdateStatus();
}

void AccountStatusFetch::OnDisable() { Account::OnUpdateAccountInformation.Unsubscribe(_subscription); }

void AccountStatusFetch::UpdateStatus() {
  Account* account = Account::Live();
  if (!account || !image) return;
  const AccountStatus status = account->GetAccountStatus();
  // In any other status the image keeps the picture it had.
  if (status != AccountStatus::Authorize && status != AccountStatus::NonConfirmedAuthorize) return;
  const int index = SpriteIndex(account->GetUserInformation()->Level(), static_cast<int>(accountStatusSprites.size()));
  if (index >= 0) image->sprite = accountStatusSprites[index];
}

namespace {

const engine::ComponentType& kAccountStatusFetch =
    engine::RegisterComponent<AccountStatusFetch>("AccountStatusFetch")
        .Field("image", &AccountStatusFetch::image)
        .Field("accountStatusSprites", &AccountStatusFetch::accountStatusSprites);

}  // namespace
