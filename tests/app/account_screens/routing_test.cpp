/*
 * Drives the account router and the status gate through account status changes and checks the UI
 * events and callbacks that come out. A test creates its screen inactive, wakes it, and then moves
 * simulated time forward in steps. Router results are read from gameEvents, which the base fixture
 * fills and which keeps growing through a test, so a check on a later stretch needs a clear or an
 * earlier count to compare with.
 */
#include <algorithm>
#include <string>

#include "app/account/screens/authorization.h"
#include "app/account/screens/check_account_status.h"
#include "tests/app/account_screens/screens_test_kit.h"

namespace {

class RoutingTest : public screentest::ScreensFixture {
 protected:
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(gameEvents.begin(), gameEvents.end(), event));
  }
  // A hidden view the navigation can show.
  static void View(const char* name) {
    // The object is made inactive before it gets its view, so the view starts hidden. Only the
    // name is set; the tests find it under the category "General".
    auto* go = engine::GameObject::Create(name);
    go->SetActive(false);
    go->AddComponent<ui::UIView>()->viewName = name;
  }
};

TEST_F(RoutingTest, RoutingRepeatsOnEveryFixedStepUntilAFirstViewIsShown) {
  ASSERT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  View("Registrate");
  auto* router = Screen<Authorization>("FirstView");
  Wake(router);
  tw.Step();
  ASSERT_GE(Count("NoAuthorize"), 1);  // at start

  // The UI does not react yet: the event goes out again on every fixed step (0.02 s).
  int before = Count("NoAuthorize");
  tw.StepFor(0.5);
  // 0.5 s holds 25 fixed steps of 0.02 s; the bounds leave five either way.
  EXPECT_GE(Count("NoAuthorize") - before, 20);
  EXPECT_LE(Count("NoAuthorize") - before, 30);

  // Once the event shows "Registrate", the repetition ends.
  ui::GameEvents::SetReaction("NoAuthorize", {.hide = {}, .show = {"General/Registrate"}});
  tw.StepFor(0.1);
  EXPECT_FALSE(router->checking());
  before = Count("NoAuthorize");
  tw.StepFor(0.5);
  EXPECT_EQ(Count("NoAuthorize"), before);

  // A status change still routes, once.
  account->SetAccountStatus(AccountStatus::Authorize);
  tw.StepFor(0.5);
  EXPECT_EQ(Count("Authorize"), 1);

  // A sign-out starts the repetition again.
  ui::GameEvents::ClearNavigation();
  // The reaction has to be gone by now: still in place, it would answer the new event by showing
  // "Registrate" and end the repetition.
  account->SetAccountStatus(AccountStatus::NonAuthorize);
  before = Count("NoAuthorize");
  tw.StepFor(0.2);
  EXPECT_TRUE(router->checking());
  EXPECT_GE(Count("NoAuthorize") - before, 8);

  // Destroyed, it hears no more status changes.
  engine::Object::Destroy(router);
  tw.Step();
  gameEvents.clear();
  account->SetAccountStatus(AccountStatus::Onboarding);
  tw.StepFor(0.2);
  EXPECT_TRUE(gameEvents.empty());
}

// Started while the account is not ready yet, it routes once when the account starts: one
// subscription, not one more for every check made while waiting.
TEST_F(RoutingTest, RouterStartedBeforeTheAccountRoutesOnceItIsReady) {
  engine::Object::Destroy(account->gameObject());
  tw.Step();
  View("Registrate");
  ui::GameEvents::SetReaction("NoAuthorize", {.hide = {}, .show = {"General/Registrate"}});
  auto* router = Screen<Authorization>("FirstView");
  Wake(router);
  // Replaces the fixture's pointer, since the account it held was destroyed above.
  account = engine::GameObject::Create("Account")->AddComponent<Account>();
  ASSERT_EQ(account->GetAccountStatus(), AccountStatus::None);
  tw.StepFor(0.3);
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  // 0.3 s covers about 15 fixed steps, so a second subscription or a continued repetition would
  // show up as a count above one.
  EXPECT_EQ(Count("NoAuthorize"), 1);
  EXPECT_FALSE(router->checking());
}

TEST_F(RoutingTest, EachStatusSendsItsEventAndOnlyTheThreeFirstViewsStopIt) {
  // Two statuses share the event "Authorize". The stop view need not match the event: the
  // Onboarding row is stopped by "Registrate".
  struct Case {
    AccountStatus status;
    const char* event;
    const char* stopView;
  } cases[] = {
      {AccountStatus::Authorize, "Authorize", "Sunflower"},
      {AccountStatus::NonConfirmedAuthorize, "Authorize", "Onboarding"},
      {AccountStatus::Onboarding, "Onboarding", "Registrate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    account->SetAccountStatus(c.status);
    View(c.stopView);
    View("Profile");
    auto* router = Screen<Authorization>("FirstView");
    Wake(router);
    gameEvents.clear();
    tw.StepFor(0.2);
    EXPECT_GE(Count(c.event), 8);
    EXPECT_EQ(static_cast<int>(gameEvents.size()), Count(c.event));

    // Another view being shown changes nothing.
    ui::Views::Show("General", "Profile");
    tw.StepFor(0.1);
    EXPECT_TRUE(router->checking());

    ui::Views::Show("General", c.stopView);
    tw.Step();
    const int before = Count(c.event);
    tw.StepFor(0.3);
    EXPECT_EQ(Count(c.event), before);
    engine::Object::Destroy(router->gameObject());
    // The row's views must go before the next row, because a first view still on show would stop
    // the next router's repetition.
    for (auto* v : ui::Views::Find("General", c.stopView)) engine::Object::Destroy(v->gameObject());
    for (auto* v : ui::Views::Find("General", "Profile")) engine::Object::Destroy(v->gameObject());
    tw.Step();
  }
}

TEST_F(RoutingTest, StatusGateFiresForTheTwoPlainStatesOnChangeAndOnEnable) {
  auto* gate = Screen<CheckAccountStatus>("Gate");
  std::string fired;
  gate->OnAuthorize.AddListener([&] { fired += "A"; });
  gate->OnNoAuthorize.AddListener([&] { fired += "N"; });
  Wake(gate);
  EXPECT_EQ(fired, "N");  // enabled while NonAuthorize

  for (AccountStatus s : {AccountStatus::Authorize, AccountStatus::NonConfirmedAuthorize, AccountStatus::Onboarding,
                          AccountStatus::NonAuthorize, AccountStatus::Authorize})
    account->SetAccountStatus(s);
  // "N" came from enabling; then Authorize adds "A", the two middle states add nothing,
  // NonAuthorize adds "N" and the last Authorize adds "A".
  EXPECT_EQ(fired, "NANA");

  gate->SetEnabled(false);
  gate->SetEnabled(true);
  // Disabling adds nothing; enabling reports the current status, Authorize, once more.
  EXPECT_EQ(fired, "NANAA");

  engine::Object::Destroy(gate);
  tw.Step();
  account->SetAccountStatus(AccountStatus::NonAuthorize);
  EXPECT_EQ(fired, "NANAA");
}

}  // namespace
