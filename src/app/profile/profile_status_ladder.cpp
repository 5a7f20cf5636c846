/*
 * Builds the ladder from the live account. Each update makes new records from the status table and
 * passes them with the user's points to the factory, which draws them; nothing is kept between
 * updates.
 */
#include "app/profile/profile_status_ladder.h"

#include <charconv>

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;
namespace Data = TesmarGroup::LevelStatistic::Data;

namespace {

// Reads the leading digits: "120" gives 120 and "12a" gives 12. Empty, non-numeric or out-of-range
// text leaves the 0, as from_chars then does not touch the value.
int Number(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

void ProfileStatusLadder::OnEnable() {
  _subscription = Account::OnUpdateAccountInformation.Subscribe(this, [this] { UpdateLadder(); });
  // Catches up with changes made while disabled.
  UpdateLadder();
}

void ProfileStatusLadder::OnDisable() { Account::OnUpdateAccountInformation.Unsubscribe(_subscription); }

void ProfileStatusLadder::UpdateLadder() {
  Account* account = Account::Live();
  if (!account || !factory) return;
  std::vector<std::shared_ptr<const Data::LevelData>> statuses;
  // Row order is kept, as the factory takes the following row as each status's upper bound.
  for (const auto& row : account->GetStatusLevels().StatusLevelsList)
    statuses.push_back(std::make_shared<const Data::LevelData>(Number(row.Start), row.Name));
  factory->SetStatuses(statuses, account->GetUserInformation()->Currencies().point);
}

namespace {

const engine::ComponentType& kProfileStatusLadder =
    engine::RegisterComponent<ProfileStatusLadder>("ProfileStatusLadder")
        .Field("factory", &ProfileStatusLadder::factory)
        .Operation("UpdateLadder", &ProfileStatusLadder::UpdateLadder);

}  // namespace
