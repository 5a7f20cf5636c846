/*
 * Turns one profile value, picked by userInfo, into a call of one of two events: text goes out
 * through OnUpdateString, bar fill through OnUpdateFloat. The account's information event and
 * direct calls both end in FetchInformation, which reads the live account afresh each time. The
 * only state carried from call to call is the sign-in flag and the subscription id.
 */
#include "app/account/fetch_user_information.h"

#include <string>

#include "app/account/account.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Network::Account;

void FetchUserInformation::Awake() {
  // Subscribing comes before the first fetch because that fetch may find no information yet and
  // send nothing; the event then brings the next try.
  _subscription = Account::OnUpdateAccountInformation.Subscribe(this, [this] { FetchInformation(); });
  FetchInformation();
}

void FetchUserInformation::OnDestroy() { Account::OnUpdateAccountInformation.Unsubscribe(_subscription); }

void FetchUserInformation::FetchInformation() {
  Account* account = Account::Live();
  // Until the account and its information exist, no event fires and listeners keep what they last
  // received.
  if (!account || !account->GetUserInformation()) return;
  const AccountStatus status = account->GetAccountStatus();
  // Runs before the switches, so the first call that sees either signed-in status already passes
  // the _authorize test below.
  if (status == AccountStatus::Authorize || status == AccountStatus::NonConfirmedAuthorize) _authorize = true;
  const auto& info = *account->GetUserInformation();
  const bool top = info.Level() >= 50;
  // Progress is counted inside the current level. With 130 points, a previous threshold of 100 and
  // a next one of 200, done is 30 and span is 100: the text reads "30/100" and the bar gets 0.3.
  const int done = info.Currencies().point - info.PrevLevelPoints();
  const int span = info.NextLevelPoints() - info.PrevLevelPoints();

  auto text = [this](const std::string& value) { OnUpdateString.Invoke(value); };
  // The cases handled here need account information but no sign-in, so each returns before the
  // _authorize test.
  switch (userInfo) {
    case UserInfo::FirebaseToken: text(account->GetFirebaseToken() + additionalText); return;
    case UserInfo::Stickers: text(std::to_string(info.Currencies().stickers) + additionalText); return;
    case UserInfo::LvlStatus:
      if (info.Level() == 1)
        text("Мой статус: Начальный" + additionalText);
      else if (info.Level() == 2)
        text("Мой статус: Бронзовый" + additionalText);
      return;
    case UserInfo::Collections: return;
    default: break;
  }
  if (!_authorize) return;
  switch (userInfo) {
    case UserInfo::UserName: text(info.Username()); break;
    case UserInfo::Points: text(std::to_string(info.Currencies().point) + additionalText); break;
    case UserInfo::Regards: text(std::to_string(info.CurrenciesRegards()) + additionalText); break;
    case UserInfo::Email: text(info.Email() + additionalText); break;
    // From level 50 on the number is held at "50", so level 53 reads the same as level 50.
    case UserInfo::Lvl: text((top ? std::string("50") : std::to_string(info.Level())) + additionalText); break;
    case UserInfo::LvlProgress:
      // The suffix belongs to the second branch only: at level 50 and above the event carries an
      // empty string without additionalText.
      text(top ? std::string() : std::to_string(done) + "/" + std::to_string(span) + additionalText);
      break;
    case UserInfo::Mood: text(std::to_string(info.Mood()) + additionalText); break;
    case UserInfo::LvlProgressBar:
      // A server range of zero width counts as a full bar rather than a division by zero.
      OnUpdateFloat.Invoke(top || span == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(span));
      break;
    // Mood is scaled by ten, so 7 goes out as 0.7; the value is not clamped here.
    case UserInfo::MoodProgressBar: OnUpdateFloat.Invoke(static_cast<float>(info.Mood()) / 10.0f); break;
    case UserInfo::NumberInLeaderboard: text(std::to_string(info.LeaderboardPosition()) + additionalText); break;
    default: break;
  }
}

namespace {

const engine::ComponentType& kFetchUserInformation =
    engine::RegisterComponent<FetchUserInformation>("FetchUserInformation")
        .Field("OnUpdateString", &FetchUserInformation::OnUpdateString)
        .Field("OnUpdateFloat", &FetchUserInformation::OnUpdateFloat)
        .Field("userInfo", &FetchUserInformation::userInfo,
               {{"UserName", UserInfo::UserName},
                {"Points", UserInfo::Points},
                {"Regards", UserInfo::Regards},
                {"Email", UserInfo::Email},
                {"Lvl", UserInfo::Lvl},
                {"LvlProgress", UserInfo::LvlProgress},
                {"Mood", UserInfo::Mood},
                {"LvlProgressBar", UserInfo::LvlProgressBar},
                {"MoodProgressBar", UserInfo::MoodProgressBar},
                {"NumberInLeaderboard", UserInfo::NumberInLeaderboard},
                {"FirebaseToken", UserInfo::FirebaseToken},
                {"Stickers", UserInfo::Stickers},
                {"Collections", UserInfo::Collections},
                {"LvlStatus", UserInfo::LvlStatus}})
        .Field("additionalText", &FetchUserInformation::additionalText)
        .Operation("FetchInformation", &FetchUserInformation::FetchInformation);

}  // namespace
