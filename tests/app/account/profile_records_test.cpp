/*
 * Tests the account's data records, the component that turns profile values into text and numbers,
 * and the start-up of AccountBase with a stored token. The JSON test needs no fixture; the others
 * run on ProfileTest, because the stored copies depend on its encrypter settings. Binder tests
 * follow a value from the account's profile through the component's events into an Emitted
 * collector. The AccountBase tests save a token and set the locator before they step the world,
 * since start-up relies on both.
 */
#include <gtest/gtest.h>

#include "app/account/account_base.h"
#include "app/account/fetch_user_information.h"
#include "app/network/bearer_token.h"
#include "tests/app/account/account_test_kit.h"

using namespace TesmarGroup::Network;
using accounttest::AccountFixture;
using accounttest::UserJson;

namespace {

class ProfileTest : public AccountFixture {};

TEST(UserRecords, ProfileJsonReadsAnyCaseAndWritesInOrder) {
  UserInformation fresh;
  EXPECT_EQ(fresh.Avatar(), "0");
  // The comparison is on exact text, so key order, the mixed casing of the keys and the "0" avatar
  // are all part of the stored format.
  EXPECT_EQ(fresh.ToJson(),
            R"({"Username":"","Email":"","Avatar":"0","cardNo":"","Status":0,"Info":"","CurrenciesRegards":0,)"
            R"("Collections":"","LeaderboardPosition":0,"Emailconfirmed":0,"Level":0,"Mood":0,"PrevLevelPoints":0,)"
            R"("NextLevelPoints":0,"Currencies":{"point":0,"stickers":0}})");

  UserInformation info;
  ASSERT_TRUE(info.Populate(UserJson(7)));
  EXPECT_EQ(info.Username(), "ivan");
  EXPECT_EQ(info.Currencies().stickers, 3);
  // One level of escaping is removed and the result stays a string; the inner JSON is not parsed
  // into a list.
  EXPECT_EQ(info.Collections(), R"(["a","b"])");
  // Missing keys leave members alone, unknown keys are skipped, damaged text changes nothing.
  int hooked = 0;
  info.onUpdate.AddListener([&] { ++hooked; });
  ASSERT_TRUE(info.Populate(R"({"LEVEL":8,"unknown":[1]})"));
  EXPECT_EQ(info.Level(), 8);
  EXPECT_EQ(info.Email(), "ivan@пример.рф");
  // The text breaks off after Level 9 has already appeared. Level staying at 8 shows that nothing
  // is applied unless the whole text parses.
  EXPECT_FALSE(info.Populate(R"({"Level":9,"Email":)"));
  EXPECT_EQ(info.Level(), 8);
  info.onUpdate.Invoke();
  EXPECT_EQ(hooked, 1);  // population keeps the hook
  // Drops the listeners: the Invoke that follows leaves the counter at 1.
  info.Disponse();
  info.onUpdate.Invoke();
  EXPECT_EQ(hooked, 1);

  UserDataUpdate change("a@b.ru", "secret", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "1234");
  EXPECT_EQ(
      change.ToJson(),
      R"({"email":"a@b.ru","password":"secret","cardNo":null,"avatar":null,"info":null,"region":null,"pin":"1234"})");
  EXPECT_EQ(change.ToJson(true), R"({"email":"a@b.ru","password":"secret","pin":"1234"})");
}

TEST_F(ProfileTest, StatusLevelsTableAndStoredCopy) {
  StatusLevels levels;
  ASSERT_EQ(levels.StatusLevelsList.size(), 4u);
  EXPECT_EQ(levels.StatusLevelsList[0].ID, "1");
  EXPECT_EQ(levels.StatusLevelsList[0].Name, "Начальный статус");
  EXPECT_EQ(levels.StatusLevelsList[2].Name, "Серебрянный статус");
  EXPECT_EQ(levels.StatusLevelsList[2].Start, "3000");
  EXPECT_EQ(levels.StatusLevelsList[3].ToNext, "999999999");

  EXPECT_EQ(StatusLevels::GetStatusLevelsFromCache(), nullptr);
  // The changed name tells the stored copy apart from a freshly built table, which would hold the
  // default name.
  levels.StatusLevelsList[0].Name = "Другой";
  levels.SaveInformation();
  auto stored = StatusLevels::GetStatusLevelsFromCache();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->StatusLevelsList[0].Name, "Другой");
  EXPECT_EQ(stored->StatusLevelsList[3].Start, "6000");
  StatusLevels::DeleteInformation();
  EXPECT_EQ(StatusLevels::GetStatusLevelsFromCache(), nullptr);
}

TEST_F(ProfileTest, StoredProfileUsesTheFixedSalt) {
  // With nothing stored, the profile comes back as a default object, not as null; StatusLevels
  // returns null in the same situation.
  EXPECT_EQ(UserInformation::GetUserInformationFromCache()->Avatar(), "0");
  UserInformation info;
  ASSERT_TRUE(info.Populate(UserJson(5)));
  info.SaveInformation();
  EXPECT_EQ(TesmarGroup::Utiles::PlayerPrefsEncrypter::GetString("UserInformation", accounttest::kSalt), info.ToJson());
  EXPECT_EQ(UserInformation::GetUserInformationFromCache()->Level(), 5);
  // Unreadable behaves as absent.
  engine::PlayerPrefs::SetString("UserInformation", "garbage");
  EXPECT_EQ(UserInformation::GetUserInformationFromCache()->Username(), "");
}

struct Emitted {
  std::vector<std::string> texts;
  std::vector<float> numbers;
};

// The listeners hold out by reference, so the caller must keep it alive for as long as the binder
// can emit.
FetchUserInformation* Binder(UserInfo which, Emitted& out, const std::string& extra = " pt") {
  auto* go = engine::GameObject::Create("Binder");
  // Design-time listeners exist before the component wakes.
  auto* binder = go->AddComponent<FetchUserInformation>();
  binder->userInfo = which;
  binder->additionalText = extra;
  binder->OnUpdateString.AddListener([&out](const std::string& t) { out.texts.push_back(t); });
  binder->OnUpdateFloat.AddListener([&out](float f) { out.numbers.push_back(f); });
  return binder;
}

TEST_F(ProfileTest, TextBinderEmitsByValue) {
  Account* account = StartAccount();
  account->SetFirebaseToken("tok");
  Emitted points, token;
  FetchUserInformation* pointsBinder = Binder(UserInfo::Points, points);
  Binder(UserInfo::FirebaseToken, token);
  pointsBinder->FetchInformation();
  EXPECT_TRUE(points.texts.empty());  // not signed in yet
  // The status change alone makes the binder emit, with no further fetch call. The profile is
  // still new, hence 0 points.
  account->SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
  EXPECT_EQ(points.texts, (std::vector<std::string>{"0 pt"}));
  EXPECT_EQ(token.texts.back(), "tok pt");

  // Progress at level 7 is 550 - 100 = 450 out of 1000 - 100 = 900, so the text is 450/900 and the
  // bar 0.5; mood 7 gives 0.7. Level text stops at 50, so 63 shows as 50, while at 50 the progress
  // text is empty and at 51 the bar is full. The user name and the empty progress text come
  // without the suffix. Status level 3 and Collections emit nothing.
  struct Case {
    UserInfo which;
    int level;
    std::vector<std::string> texts;
    std::vector<float> numbers;
  } cases[] = {
      {UserInfo::UserName, 7, {"ivan"}, {}},
      {UserInfo::Points, 7, {"550 pt"}, {}},
      {UserInfo::Regards, 7, {"4 pt"}, {}},
      {UserInfo::Lvl, 7, {"7 pt"}, {}},
      {UserInfo::Lvl, 50, {"50 pt"}, {}},
      {UserInfo::Lvl, 63, {"50 pt"}, {}},
      {UserInfo::LvlProgress, 7, {"450/900 pt"}, {}},
      {UserInfo::LvlProgress, 50, {""}, {}},
      {UserInfo::LvlProgressBar, 7, {}, {0.5f}},
      {UserInfo::LvlProgressBar, 51, {}, {1.0f}},
      {UserInfo::MoodProgressBar, 7, {}, {0.7f}},
      {UserInfo::NumberInLeaderboard, 7, {"5 pt"}, {}},
      {UserInfo::Stickers, 7, {"3 pt"}, {}},
      {UserInfo::LvlStatus, 1, {"Мой статус: Начальный pt"}, {}},
      {UserInfo::LvlStatus, 2, {"Мой статус: Бронзовый pt"}, {}},
      {UserInfo::LvlStatus, 3, {}, {}},
      {UserInfo::Collections, 7, {}, {}},
  };
  for (auto& c : cases) {
    // Fills the account's own profile, which the next binder reads; only the level differs between
    // cases.
    ASSERT_TRUE(account->GetUserInformation()->Populate(UserJson(c.level)));
    Emitted out;
    FetchUserInformation* binder = Binder(c.which, out);
    binder->FetchInformation();
    EXPECT_EQ(out.texts, c.texts) << static_cast<int>(c.which) << " level " << c.level;
    ASSERT_EQ(out.numbers.size(), c.numbers.size()) << static_cast<int>(c.which);
    for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_FLOAT_EQ(out.numbers[i], c.numbers[i]);
    // Destroyed and stepped while out is still in scope, because the binder's listeners refer to
    // it.
    engine::Object::Destroy(binder->gameObject());
    tw.Step();
  }
  // A destroyed binder no longer listens.
  const size_t before = points.texts.size();
  engine::Object::Destroy(pointsBinder->gameObject());
  tw.Step();
  // An earlier status change made this binder emit, so an unchanged count here means that its
  // subscription is gone.
  account->SetAccountStatus(AccountStatus::Authorize);
  EXPECT_EQ(points.texts.size(), before);
}

// Replaces two hooks with counters, so a test can tell how often the base class calls them.
class TestAccountBase : public AccountBase {
 public:
  int succeeded = 0;
  int loaded = 0;
  void UpdateInformationSuc() override { ++succeeded; }
  void LoadPref() override { ++loaded; }
};

TEST_F(ProfileTest, AccountBaseDecidesByTheTokenAlone) {
  // A stored token without a stored user name: decrypted with the empty name.
  BearerToken("base-access", "Bearer", 3600, "base-refresh").SaveInformation("");
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  auto* go = engine::GameObject::Create("AccountBase");
  auto* base = go->AddComponent<TestAccountBase>();
  TesmarGroup::Network::AccountLocator::Set(&account);  // the request layer signs with this token
  account.SignIn(AccountStatus::NonConfirmedAuthorize, "base-access");
  // The first step runs the component's start-up, so the token, the script and the locator all
  // have to be in place by now.
  tw.Step();
  EXPECT_EQ(base->loaded, 1);
  EXPECT_TRUE(Run([&] { return base->GetAccountStatus() == AccountStatus::Authorize; }));
  EXPECT_EQ(base->succeeded, 1);
  EXPECT_EQ(base->GetUserInformation()->Username(), "ivan");
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").back().Header("Authorization").value_or(""), "Bearer base-access");

  // Signing out does not mark the first start as handled (Account does), so the start-up that
  // follows finds it unhandled.
  base->Logout();
  EXPECT_EQ(base->GetAccountStatus(), AccountStatus::Onboarding);
  // The default of -1 separates a stored 0 from a key that is absent.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstStart", -1), 0);
}

TEST_F(ProfileTest, AccountBaseSignedOutOfflineFetchesNothingLater) {
  BearerToken("base-access", "Bearer", 3600, "base-refresh").SaveInformation("");
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  TesmarGroup::Network::AccountLocator::Set(&account);
  account.SignIn(AccountStatus::NonConfirmedAuthorize, "base-access");
  // Going offline before the component exists makes start-up find the token but leaves it unable
  // to fetch, so the status stays unconfirmed.
  tw.SetOnline(false);
  auto* base = engine::GameObject::Create("AccountBase")->AddComponent<TestAccountBase>();
  tw.Step();
  ASSERT_EQ(base->GetAccountStatus(), AccountStatus::NonConfirmedAuthorize);
  base->Logout();
  // The exact status is not the point here; it is kept to show that coming back online does not
  // change it.
  const AccountStatus signedOut = base->GetAccountStatus();
  tw.SetOnline(true);
  RunFor(3.5);
  // The condition is never met, so this just steps more frames, giving a late request or answer
  // the chance to show up.
  Run([] { return false; }, 30);
  EXPECT_EQ(base->GetAccountStatus(), signedOut);
  EXPECT_EQ(base->succeeded, 0);
  // Checked on the server side too: no request may go out at all, which is stricter than an answer
  // being ignored.
  EXPECT_TRUE(RequestsTo("GET", "/api/users/current").empty());
}

}  // namespace
