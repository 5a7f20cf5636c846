/*
 * Tests the account's life against a scripted server: start-up, sign-in, token refresh, sign-out,
 * registration, profile updates and device registration. A test typically fills the stored
 * settings and scripts the answers per route, starts an Account, and lets simulated time run. It
 * then compares status, requests sent, popups, events and stored values. Settings and scripts that
 * start-up depends on must be in place before StartAccount. The fixture's request, popup and log
 * records accumulate within a test, so later expectations either count from a baseline or include
 * the earlier entries.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/network/bearer_token.h"
#include "runtime/prefs/sqlite_store.h"
#include "tests/app/account/account_test_kit.h"
#include "tests/support/prefs/full_disk_vfs.h"

using namespace TesmarGroup::Network;
using accounttest::AccountFixture;
using accounttest::TokenJson;
using accounttest::UserJson;
using testkit::ScriptedResponse;
using Encrypter = TesmarGroup::Utiles::PlayerPrefsEncrypter;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

class AccountTest : public AccountFixture {
 protected:
  // Runs the world until the status is reached and passes on whether that happened. The result has
  // to be checked, or a status that never came goes unnoticed.
  bool WaitStatus(Account* account, AccountStatus status) {
    return Run([&] { return account->GetAccountStatus() == status; });
  }
};

// One table row per combination of stored user, stored token and FirstStart. Each row begins with
// emptied settings and its own Account, so the rows don't depend on each other's stored state.
TEST_F(AccountTest, StartUpInEveryStoredState) {
  struct Case {
    const char* name;
    bool user, token, online;
    int firstStart;  // -1: not stored
    std::vector<ScriptedResponse> current;
    AccountStatus expected;
    size_t fetches;
    int firstStartAfter;
  } cases[] = {
      {"fresh install", false, false, true, -1, {}, AccountStatus::NonAuthorize, 0, -1},
      {"user and token, online",
       true,
       true,
       true,
       -1,
       {{.status = 200, .body = UserJson(3)}},
       AccountStatus::Authorize,
       1,
       -1},
      {"user and token, fetch fails",
       true,
       true,
       true,
       -1,
       {{.status = 500}},
       AccountStatus::NonConfirmedAuthorize,
       3,
       -1},
      {"user, no token, first start", true, false, true, -1, {}, AccountStatus::Onboarding, 0, 0},
      {"user, no token, started before", true, false, true, 0, {}, AccountStatus::NonAuthorize, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayerPrefs::DeleteAll();
    popups.clear();
    // Requests add up over the rows, so each row counts from here. The failing row starts at 1,
    // left by the row before it, and ends at 4, which gives its 3 attempts.
    const size_t before = RequestsTo("GET", "/api/users/current").size();
    if (c.user) StoreUser("ivan", c.token);
    if (c.firstStart >= 0) engine::PlayerPrefs::SetInt("FirstStart", c.firstStart);
    // The failing row scripts a single 500, and it answers all three attempts. Rows that expect no
    // fetch script nothing.
    Script("GET", "/api/users/current", c.current);
    Account* account = StartAccount();
    EXPECT_TRUE(WaitStatus(account, c.expected));
    // Time for a late change or an extra fetch to show. The status is checked again afterwards, so
    // one that was only passed through fails the test.
    RunFor(0.3);
    EXPECT_EQ(account->GetAccountStatus(), c.expected);
    auto fetches = RequestsTo("GET", "/api/users/current");
    EXPECT_EQ(fetches.size() - before, c.fetches);
    // Guarded because back() on an empty list is undefined.
    if (c.fetches) { EXPECT_EQ(fetches.back().Header("Authorization").value_or(""), "Bearer stored-access"); }
    // A default of -1 stands for "not stored", matching the table. The first start with a user but
    // no token leads to Onboarding and stores 0; with that 0 present, the same state gives
    // NonAuthorize.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstStart", -1), c.firstStartAfter);
    EXPECT_EQ(PopupCount("TextOkeyPopup|Ошибка|Неудалось обновить данные"),
              c.expected == AccountStatus::NonConfirmedAuthorize ? 1u : 0u);
    if (c.expected == AccountStatus::Authorize) {
      // The fresh profile and the token are stored encrypted.
      EXPECT_NE(Encrypter::GetString("UserInformation", accounttest::kSalt).find("\"Level\":3"), std::string::npos);
      ASSERT_TRUE(BearerToken::GetBearerTokenFromCache("ivan").has_value());
    }
    // Removed, and the world stepped once, before the next row starts its own account.
    engine::Object::Destroy(account->gameObject());
    tw.Step();
  }
}

TEST_F(AccountTest, OfflineStartWaitsForTheConnection) {
  StoreUser("ivan", true);
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  // Set before the account starts, so that start-up itself meets the missing connection.
  tw.SetOnline(false);
  Account* account = StartAccount();
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonConfirmedAuthorize);
  EXPECT_EQ(account->GetUserInformation()->Username(), "ivan");  // the stored profile is in use
  RunFor(1.0);
  // Counts requests to every route, so nothing at all may go out while offline.
  EXPECT_EQ(server.RequestCount(), 0u);
  tw.SetOnline(true);
  // The account gets a few seconds to notice the connection; the fetch isn't expected at once. The
  // count below then shows that the wait led to one fetch, not a burst of them.
  RunFor(3.5);
  EXPECT_TRUE(WaitStatus(account, AccountStatus::Authorize));
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").size(), 1u);
}

TEST_F(AccountTest, SignOutWhileOfflineDropsTheWaitingFetch) {
  StoreUser("ivan", true);
  // A success is scripted on purpose: a fetch that slipped out after the sign-out would bring the
  // account back to Authorize and be seen.
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  tw.SetOnline(false);
  Account* account = StartAccount();
  ASSERT_EQ(account->GetAccountStatus(), AccountStatus::NonConfirmedAuthorize);
  account->Logout();
  ASSERT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  tw.SetOnline(true);
  RunFor(3.5);
  // The condition is never true, so Run goes on to its limit of 30 and leftover work gets its
  // chance to act.
  Run([] { return false; }, 30);
  // Nobody is signed in any more: no fetch, no error popup, and still signed out.
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  EXPECT_EQ(PopupCount("TextOkeyPopup|Ошибка|Неудалось обновить данные"), 0u);
  EXPECT_TRUE(RequestsTo("GET", "/api/users/current").empty());
}

// Both events write to one list, so the comparison also checks their order: status before
// information.
TEST_F(AccountTest, StatusEventsFireOnlyOnChangeStatusFirst) {
  Account* account = StartAccount();
  std::vector<std::string> seen;
  Account::OnUpdateAccountStatus.Subscribe([&] { seen.push_back("status"); });
  Account::OnUpdateAccountInformation.Subscribe([&] { seen.push_back("info"); });
  account->SetAccountStatus(AccountStatus::NonAuthorize);  // the current value
  EXPECT_TRUE(seen.empty());
  account->SetAccountStatus(AccountStatus::Onboarding);
  EXPECT_EQ(seen, (std::vector<std::string>{"status", "info"}));
  seen.clear();
  // A new push token only informs.
  account->SetFirebaseToken("push-1");
  // The repeated token changes nothing, so two calls leave a single "info".
  account->SetFirebaseToken("push-1");
  EXPECT_EQ(seen, (std::vector<std::string>{"info"}));
}

TEST_F(AccountTest, LevelUpAndBanPopups) {
  Account* account = StartAccount();
  // Only sets the starting level. From 9 to 10 then counts as one level-up, and 10 again as none,
  // so one popup and one event are expected.
  account->UpdateInformation(UserJson(9));  // the first profile of a run
  account->UpdateInformation(UserJson(10));
  account->UpdateInformation(UserJson(10));
  RunFor(0.3);
  EXPECT_EQ(popups, (std::vector<std::string>{"LevelUp|10"}));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Android_User_LvlUp"}));
  // The popup has to take the back button, which also clears the screen for the next part.
  EXPECT_TRUE(ui::Input::BackButton());
  RunFor(0.1);

  // Below level 6 only the event.
  engine::Object::Destroy(account->gameObject());
  tw.Step();
  // A new account has no earlier profile, so its level 3 is again only a starting point, not a
  // drop from 10.
  Account* second = StartAccount();
  popups.clear();
  recorder.events.clear();
  second->UpdateInformation(UserJson(3));
  second->UpdateInformation(UserJson(4));
  RunFor(0.3);
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Android_User_LvlUp"}));

  // Banned: once per run.
  second->UpdateInformation(UserJson(4, -1));
  // The level stays at 4, so the ban is the only news, and repeating it must not open a second
  // popup.
  second->UpdateInformation(UserJson(4, -1));
  RunFor(0.3);
  EXPECT_EQ(popups, (std::vector<std::string>{"BanAccount"}));
  EXPECT_TRUE(ui::Input::TapOverlay());
  RunFor(0.1);
  engine::Object::Destroy(second->gameObject());
  tw.Step();
  Account* third = StartAccount();
  third->UpdateInformation(UserJson(4, -1));
  RunFor(0.3);
  // The list wasn't cleared, so this is one popup from the second account and one from the third.
  // The memory of having shown it therefore belongs to the Account, not to the process.
  EXPECT_EQ(PopupCount("BanAccount"), 2u);
}

// Each 401 on the profile leads to a refresh, and the refreshes succeed, yet the profile is
// refused again. After three rounds the account stops: 3 fetches, 3 grants, no fourth fetch, and
// the session is kept as unconfirmed.
TEST_F(AccountTest, FetchRefreshesOnEvery401ThenGivesUp) {
  StoreUser("ivan", true);
  Script("GET", "/api/users/current", {{.status = 401, .body = "{}"}});
  Script("POST", "/oauth/token", {{.status = 200, .body = TokenJson("fresh", "fresh-refresh")}});
  Account* account = StartAccount();
  EXPECT_TRUE(WaitStatus(account, AccountStatus::NonConfirmedAuthorize));
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").size(), 3u);
  EXPECT_EQ(RequestsTo("POST", "/oauth/token").size(), 3u);
  ASSERT_NE(account->GetBearerToken(), nullptr);
  EXPECT_EQ(account->GetBearerToken()->Access_token(), "fresh");
  // The last fetch must carry the refreshed token rather than the stored one.
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").back().Header("Authorization").value_or(""), "Bearer fresh");
  RunFor(0.3);
  EXPECT_EQ(PopupCount("TextOkeyPopup|Ошибка|Неудалось обновить данные"), 1u);
}

// A 401 from the token route means the session is over, so there is no second attempt: one fetch,
// one grant, then a sign-out without an error popup.
TEST_F(AccountTest, RefusedRefreshSignsOutWithoutPopup) {
  StoreUser("ivan", true);
  engine::PlayerPrefs::SetInt("MissionStage", 4);  // any other stored setting
  Script("GET", "/api/users/current", {{.status = 401, .body = "{}"}});
  Script("POST", "/oauth/token", {{.status = 401, .body = "{}"}});
  std::vector<std::string> gameEvents;
  // Subscribed before the account starts, because the sign-out happens during start-up. The
  // handler refers to a local list, so it is removed again below.
  int sub = ui::GameEvents::Sent().Subscribe([&](const std::string& e) { gameEvents.push_back(e); });
  Account* account = StartAccount();
  EXPECT_TRUE(WaitStatus(account, AccountStatus::NonAuthorize));
  RunFor(0.3);
  ui::GameEvents::Sent().Unsubscribe(sub);
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").size(), 1u);
  EXPECT_EQ(RequestsTo("POST", "/oauth/token").size(), 1u);
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(gameEvents, (std::vector<std::string>{"Logout"}));
  // The sign-out empties the stored settings as a whole, not just the account's keys. FirstStart
  // is the exception, reading 0 afterwards.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("MissionStage"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("UserInformation"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(BearerToken::Key));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstStart", -1), 0);
  EXPECT_EQ(account->GetBearerToken(), nullptr);
  EXPECT_EQ(account->GetUserInformation()->Username(), "");
}

// Memory and storage part ways here: the account is signed out for the running game even though
// the settings could not be deleted, and the failed delete must not leave them partly gone.
TEST_F(AccountTest, SignOutOnAFullDiskStillSignsOutAndKeepsWhatWasStored) {
  // Has to outlive the store opened on the next line, which is why the store is reset at the end
  // of the test.
  testkit::FullDiskVfs disk;
  engine::PlayerPrefs::SetStore(std::make_shared<runtime::SqlitePlayerPrefsStore>(tw.dataDir() / "prefs.sqlite3"));
  StoreUser("ivan", true);
  engine::PlayerPrefs::SetInt("MissionStage", 4);
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  Account* account = StartAccount();
  // The disk fills up only after this point, so the profile and token are already written when the
  // sign-out fails.
  ASSERT_TRUE(WaitStatus(account, AccountStatus::Authorize));
  std::vector<std::string> gameEvents;
  int sub = ui::GameEvents::Sent().Subscribe([&](const std::string& e) { gameEvents.push_back(e); });
  // Since the stored account survives the failed delete, a sign-out that loaded it again would
  // show up as another fetch.
  const size_t fetches = RequestsTo("GET", "/api/users/current").size();

  disk.SetFull(true);
  EXPECT_NO_THROW(account->Logout());
  RunFor(0.5);
  ui::GameEvents::Sent().Unsubscribe(sub);
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  EXPECT_EQ(account->GetBearerToken(), nullptr);
  EXPECT_EQ(account->GetUserInformation()->Username(), "");
  EXPECT_EQ(gameEvents, (std::vector<std::string>{"Logout"}));
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").size(), fetches) << "the stored account was read back";
  auto logged = [&](const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(logged("PlayerPrefs.DeleteAll failed: stored settings ")) << "the store's reason is logged";
  EXPECT_TRUE(logged("Sign-out: the stored settings could not be deleted"));
  // Proves that the sign-out really met refused writes; otherwise the test could pass without
  // trying the failure.
  EXPECT_GT(disk.refusedWrites(), 0);

  // Nothing stored earlier was lost.
  disk.SetFull(false);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("MissionStage"), 4);
  ASSERT_TRUE(BearerToken::GetBearerTokenFromCache("ivan").has_value());
  EXPECT_NE(Encrypter::GetString("UserInformation", accounttest::kSalt).find("\"Level\":3"), std::string::npos);
  // The account goes before the store it uses is taken away.
  engine::Object::Destroy(account->gameObject());
  tw.Step();
  engine::PlayerPrefs::SetStore(nullptr);  // closed while the full-disk layer is still there
}

// Unlike a 401, a 500 from the token route says nothing about the token. It is tried three times,
// then the account stays unconfirmed with its stored tokens untouched, and the popup speaks of the
// session rather than of the data.
TEST_F(AccountTest, RefreshServerErrorsKeepTheSession) {
  StoreUser("ivan", true);
  Script("GET", "/api/users/current", {{.status = 401, .body = "{}"}});
  Script("POST", "/oauth/token", {{.status = 500}});
  Account* account = StartAccount();
  EXPECT_TRUE(WaitStatus(account, AccountStatus::NonConfirmedAuthorize));
  RunFor(0.3);
  EXPECT_EQ(RequestsTo("POST", "/oauth/token").size(), 3u);
  EXPECT_EQ(PopupCount("TextOkeyPopup|Ошибка|Неудалось восстановить прошлую сессию"), 1u);
  ASSERT_TRUE(BearerToken::GetBearerTokenFromCache("ivan").has_value());
  EXPECT_EQ(account->GetBearerToken()->Refresh_token(), "stored-refresh");
}

// An empty component to hang a coroutine on, so that destroying its object stops the coroutine
// halfway.
struct RoutineHolder : engine::Component {};

// Drops the outcome to give StartCoroutine a routine without a result.
engine::Task<void> Refresh(Account* account) { co_await account->TryUpdateBearerToken(); }

// The server spends a refresh token on its first use: a second grant with the same token is
// refused, so refreshes that overlap (several requests met the expired token) must share one.
TEST_F(AccountTest, OverlappingRefreshesShareOneGrant) {
  StoreUser("ivan", true);
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  Account* account = StartAccount();
  ASSERT_TRUE(WaitStatus(account, AccountStatus::Authorize));
  // The second answer is a trap: if the two refreshes each sent a grant, one would be refused and
  // the expectations below would fail.
  Script("POST", "/oauth/token",
         {{.status = 200, .body = TokenJson("fresh", "fresh-refresh")},
          {.status = 400, .body = R"({"error":"invalid_grant","error_description":"The refresh token is invalid."})"}});
  // Both are started before the world runs on, so the second meets the first still waiting for its
  // answer.
  auto first = account->TryUpdateBearerToken();
  auto second = account->TryUpdateBearerToken();
  first.Start();
  second.Start();
  ASSERT_TRUE(Run([&] { return first.IsDone() && second.IsDone(); }));
  EXPECT_EQ(first.Result(), RefreshOutcome::Refreshed);
  EXPECT_EQ(second.Result(), RefreshOutcome::Refreshed);
  EXPECT_EQ(RequestsTo("POST", "/oauth/token").size(), 1u);
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::Authorize);
  ASSERT_NE(account->GetBearerToken(), nullptr);
  EXPECT_EQ(account->GetBearerToken()->Access_token(), "fresh");
  ASSERT_TRUE(BearerToken::GetBearerTokenFromCache("ivan").has_value());
  EXPECT_EQ(BearerToken::GetBearerTokenFromCache("ivan")->Refresh_token(), "fresh-refresh");

  // A shared refresh whose routine is stopped halfway tells its waiters nothing: they refresh.
  Script("POST", "/oauth/token",
         {{.status = 200, .body = TokenJson("lost", "lost-refresh"), .delay = std::chrono::milliseconds(150)},
          {.status = 200, .body = TokenJson("again", "again-refresh")}});
  // This refresh belongs to the holder and sends the grant; the waiter started below joins it.
  auto* holder = engine::GameObject::Create("Holder")->AddComponent<RoutineHolder>();
  holder->StartCoroutine(Refresh(account), "refresh");
  auto waiter = account->TryUpdateBearerToken();
  waiter.Start();
  // The total reaches 2 with the grant above and this one. Its answer is held back by 150 ms,
  // which leaves time to destroy the holder while it is still on the way.
  Run([&] { return RequestsTo("POST", "/oauth/token").size() == 2u; }, 200);  // let the first go out
  engine::Object::Destroy(holder->gameObject());
  ASSERT_TRUE(Run([&] { return waiter.IsDone(); }));
  EXPECT_EQ(waiter.Result(), RefreshOutcome::Refreshed);
  // The "lost" tokens of the stopped refresh are not taken over; the waiter sent its own grant and
  // got "again".
  EXPECT_EQ(account->GetBearerToken()->Access_token(), "again");

  // A refusal reaches every caller of the shared grant, with one sign-out.
  Script("POST", "/oauth/token", {{.status = 401, .body = "{}"}});
  std::vector<std::string> gameEvents;
  int sub = ui::GameEvents::Sent().Subscribe([&](const std::string& e) { gameEvents.push_back(e); });
  auto third = account->TryUpdateBearerToken();
  auto fourth = account->TryUpdateBearerToken();
  third.Start();
  fourth.Start();
  ASSERT_TRUE(Run([&] { return third.IsDone() && fourth.IsDone(); }));
  ui::GameEvents::Sent().Unsubscribe(sub);
  EXPECT_EQ(third.Result(), RefreshOutcome::SignedOut);
  EXPECT_EQ(fourth.Result(), RefreshOutcome::SignedOut);
  // One grant from the first part, two from the stopped refresh and its waiter, and one refused
  // here for both callers.
  EXPECT_EQ(RequestsTo("POST", "/oauth/token").size(), 4u);
  EXPECT_EQ(gameEvents, (std::vector<std::string>{"Logout"}));
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
}

// Follows a push token that arrives before anyone is signed in: it is held back, sent after the
// sign-in, and stored.
TEST_F(AccountTest, SignInRegistersTheDeviceAndStoresEncrypted) {
  Script("POST", "/oauth/token", {{.status = 200, .body = TokenJson("acc-1", "ref-1")}});
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  Script("POST", "/api/devices/", {{.status = 200, .body = "{}"}});
  Account* account = StartAccount();
  account->SetFirebaseToken("push-token-1");  // before sign-in: kept, not sent
  RunFor(0.2);
  EXPECT_TRUE(RequestsTo("POST", "/api/devices/").empty());

  auto login = account->LoginUser("grant_type=password&username=ivan&password=secret1&client_id=x&client_secret=y");
  EXPECT_EQ(Await(login), 200);
  EXPECT_TRUE(WaitStatus(account, AccountStatus::Authorize));
  EXPECT_TRUE(Run([&] { return RequestsTo("POST", "/api/devices/").size() == 1; }));
  EXPECT_EQ(RequestsTo("GET", "/api/users/current").front().Header("Authorization").value_or(""), "Bearer acc-1");
  // Compared as decoded fields, so the form's escaping doesn't matter but the order of the fields
  // does.
  EXPECT_EQ(nettest::DecodeForm(RequestsTo("POST", "/api/devices/").front().body),
            (Fields{{"platform", "android"}, {"deviceID", "push-token-1"}}));
  // Polled, because a request that has reached the server doesn't mean its answer has been handled
  // and the token stored.
  EXPECT_TRUE(Run([&] { return engine::PlayerPrefs::GetString("FirebaseToken") == "push-token-1"; }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Android_User_Login"}));
  EXPECT_EQ(account->GetUserInformation()->Username(), "ivan");
  EXPECT_EQ(account->GetUserInformation()->Currencies().point, 550);
  auto stored = BearerToken::GetBearerTokenFromCache("ivan");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->Access_token(), "acc-1");

  // Registered once; the same token again sends nothing, a new one is sent at once.
  account->SetFirebaseToken("push-token-1");
  // A fresh profile must not cause a second registration either.
  account->UpdateInformation(UserJson(3));
  RunFor(0.2);
  EXPECT_EQ(RequestsTo("POST", "/api/devices/").size(), 1u);
  account->SetFirebaseToken("push-token-2");
  EXPECT_TRUE(Run([&] { return RequestsTo("POST", "/api/devices/").size() == 2; }));

  // A refused sign-in.
  Script("POST", "/oauth/token", {{.status = 401, .body = "{}"}});
  auto refused = account->LoginUser("grant_type=password&username=ivan&password=bad&client_id=x&client_secret=y");
  EXPECT_EQ(Await(refused), 401);
  // The account was signed in up to here, so a refused sign-in also ends the session that was
  // there before.
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
}

// If the account went on believing a send was under way after its routine had stopped, the second
// push token would never leave.
TEST_F(AccountTest, APushTokenSendStoppedHalfwayDoesNotBlockLaterOnes) {
  Script("POST", "/oauth/token", {{.status = 200, .body = TokenJson("acc-1", "ref-1")}});
  Script("GET", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  Script("POST", "/api/devices/",
         {{.status = 200, .body = "{}", .delay = std::chrono::milliseconds(400)}, {.status = 200, .body = "{}"}});
  Account* account = StartAccount();
  auto login = account->LoginUser("grant_type=password&username=ivan&password=secret1&client_id=x&client_secret=y");
  EXPECT_EQ(Await(login), 200);
  EXPECT_TRUE(WaitStatus(account, AccountStatus::Authorize));
  account->SetFirebaseToken("push-token-1");
  EXPECT_TRUE(Run([&] { return RequestsTo("POST", "/api/devices/").size() == 1; }));
  // The object goes inactive while the answer is on its way: the routine stops.
  account->gameObject()->SetActive(false);
  account->gameObject()->SetActive(true);
  account->SetFirebaseToken("push-token-2");
  EXPECT_TRUE(Run([&] { return RequestsTo("POST", "/api/devices/").size() == 2; }));
  EXPECT_EQ(nettest::DecodeForm(RequestsTo("POST", "/api/devices/").back().body),
            (Fields{{"platform", "android"}, {"deviceID", "push-token-2"}}));
}

TEST_F(AccountTest, RegistrationResults) {
  struct Case {
    const char* body;
    int64_t expected;
  } mapping[] = {
      {R"({"errors":{"username":["The username has already been taken."]}})", 1},
      {R"({"errors":{"username":["Not acceptable."]}})", 2},
      {R"({"errors":{"username":["The email has already been taken."]}})", 3},
      {R"({"errors":{"username":["Something else."]}})", 422},
      {R"({"errors":{"username":["Not acceptable."],"email":["The email has already been taken."]}})", 3},
      {R"({"errors":{"email":["The email has already been taken."]}})", 3},
      {R"({"errors":{"email":["Invalid."]}})", 422},
      {R"({"errors":{"username":[],"email":[]}})", 422},
      {R"({"errors":{}})", 422},
      {R"({"message":"no errors"})", 422},
      {"not json", 422},
  };
  // A taken username gives 1, an unacceptable one 2 and a taken email 3, even when the email
  // message stands under "username". Where both fields have errors, the email's 3 wins over the
  // username's 2. Unknown messages, empty lists and text that isn't JSON fall back to 422.
  for (auto& c : mapping) EXPECT_EQ(Account::MapRegistrationErrors(c.body), c.expected) << c.body;

  Account* account = StartAccount();
  // Uses the row with both errors, so CreateUser must return the mapped 3 instead of the HTTP
  // status 422.
  Script("POST", "/api/users", {{.status = 422, .body = mapping[4].body}});
  auto taken = account->CreateUser("ivan", "ivan@пример.рф", "secret1");
  EXPECT_EQ(Await(taken), 3);
  EXPECT_TRUE(LogContains("Registarate - 3"));
  // The address with non-Latin letters has to come through the form encoding unchanged.
  EXPECT_EQ(nettest::DecodeForm(RequestsTo("POST", "/api/users").back().body),
            (Fields{{"client_id", nettest::kClientId},
                    {"client_secret", nettest::kClientSecret},
                    {"username", "ivan"},
                    {"email", "ivan@пример.рф"},
                    {"password", "secret1"}}));
  Script("POST", "/api/users", {{.status = 500}});
  auto failed = account->CreateUser("ivan", "i@x.ru", "secret1");
  // Only validation errors are mapped; a 500 is returned as it is.
  EXPECT_EQ(Await(failed), 500);

  Script("POST", "/api/users", {{.status = 200, .body = UserJson(1, 0, "newuser")}});
  auto created = account->CreateUser("newuser", "n@x.ru", "secret1");
  EXPECT_EQ(Await(created), 200);
  EXPECT_EQ(account->GetUserInformation()->Username(), "newuser");
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);  // only the profile changed
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("UserInformation"));         // saved by the sign-in
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Android_User_Registrate"}));
  EXPECT_TRUE(LogContains("Create user 200/n{"));
}

TEST_F(AccountTest, CollectionsMergeAndSync) {
  // Compared as exact text, including the space before "avatar". The quote inside the avatar must
  // be escaped, or the JSON would break.
  EXPECT_EQ(Account::CollectionSyncJson({"a", "b"}, "x\"y"), R"({"collections":["a","b"], "avatar":"x\"y"})");
  EXPECT_EQ(Account::CollectionSyncJson({}, "0"), R"({"collections":[], "avatar":"0"})");

  // Stored locally before the start and equal to what the server's profile holds, so the first
  // sync has nothing to send and raises no event.
  engine::PlayerPrefs::SetString("CollectionData", R"(["a","b"])");
  Script("PUT", "/api/users/current", {{.status = 200, .body = UserJson(3)}});
  Account* account = StartAccount();
  int pushed = 0;
  Account::OnUpdateCollectionData.Subscribe([&] { ++pushed; });
  account->UpdateInformation(UserJson(3));  // the server holds ["a","b"] too
  account->UpdateCollectionData();
  RunFor(0.2);
  EXPECT_TRUE(RequestsTo("PUT", "/api/users/current").empty());
  EXPECT_EQ(pushed, 0);

  account->UpdateCollectionData("c");
  EXPECT_EQ(pushed, 1);  // at once, not after the answer
  EXPECT_TRUE(Run([&] { return RequestsTo("PUT", "/api/users/current").size() == 1; }));
  // The new entry is added to the known ones and the whole list is sent, not just "c".
  EXPECT_EQ(RequestsTo("PUT", "/api/users/current").front().body, R"({"collections":["a","b","c"], "avatar":"2"})");
  EXPECT_EQ(account->GetCollection(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Run([&] { return LogContains("Update user data success"); }));

  // A refused change is logged without the password it carried.
  Script("PUT", "/api/users/current", {{.status = 500}});
  account->UpdateUserData(R"({"email":"a@b.ru","password":"hunter22"})");
  ASSERT_TRUE(Run([&] { return LogContains("Failed Update data \n{\"email\":\"a@b.ru\",\"password\":\"***\"}"); }));
  // Searches the whole log, since the password could also have been written by a line other than
  // the masked one.
  for (const std::string& line : log) EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
}

}  // namespace
