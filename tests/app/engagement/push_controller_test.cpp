/*
 * Runs the push controller against the simulated push service and Android device of
 * DevicesFixture. The fixture creates an account, and StartController adds the controller and lets
 * its start-up finish. From then on tokens and injected messages travel from the service's thread
 * to the main thread, and the tests read the results from the account, the log and the recorded
 * events. Because of that detour, Settle has to follow each injected message and each switch of
 * messaging before anything is checked.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/account/account.h"
#include "app/engagement/firebase_notification_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/main_thread.h"
#include "tests/app/engagement/engagement_kit.h"

using TesmarGroup::FirebaseServices::FirebaseNotificationController;
using TesmarGroup::Network::Account;

namespace {

class PushControllerTest : public engagementtest::DevicesFixture {
 protected:
  PushControllerTest() {
    // Set before the Account component is added, so it starts without a connection.
    tw.SetOnline(false);
    account = engine::GameObject::Create("Account")->AddComponent<Account>();
    tw.Step();
    // Subscribed after the first step, so announcements made by the account while starting are not
    // counted.
    Account::OnUpdateAccountInformation.Subscribe([this] {
      ++announcements;
      if (!engine::MainThread::IsMainThread()) ++offMainThread;
    });
  }
  ~PushControllerTest() override {
    // Null if no controller was started. A test that destroys the controller itself must also
    // reset the pointer, or it would be destroyed a second time here.
    if (controller) engine::Object::Destroy(controller->gameObject());
    engine::Object::Destroy(account->gameObject());
    // The devices belong to the base class and are still alive here, so deliveries under way can
    // finish before they go.
    Settle();
  }

  FirebaseNotificationController* StartController() {
    controller = engine::GameObject::Create("Push")->AddComponent<FirebaseNotificationController>();
    Settle();
    return controller;
  }

  // The lines written from the first line that starts with `first`, in order.
  std::vector<std::string> LinesFrom(const std::string& first) const {
    auto texts = log.Texts();
    std::vector<std::string> out;
    // Stays true once set: everything after the first match is kept, whatever it starts with.
    // Without a match the result is empty.
    bool on = false;
    for (auto& t : texts) {
      if (!on && t.rfind(first, 0) == 0) on = true;
      if (on) out.push_back(t);
    }
    return out;
  }

  Account* account = nullptr;
  FirebaseNotificationController* controller = nullptr;
  int announcements = 0;
  int offMainThread = 0;

 private:
};

TEST_F(PushControllerTest, StartUpSubscribesHandsTheTokenToTheAccountAndCreatesTheChannel) {
  StartController();

  EXPECT_EQ(pushService.topics(), (std::set<std::string>{"VeryCoolTopic"}));
  const std::string token = pushService.token();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(account->GetFirebaseToken(), token);
  EXPECT_GE(announcements, 1);
  EXPECT_EQ(offMainThread, 0) << "the account is only touched on the main thread";

  // The token is a credential: the line shows a short form (which the log masks further),
  // no line shows it whole.
  EXPECT_TRUE(log.Contains("Received Registration Token: "));
  // Matches only the length, because the characters in front of it may be masked.
  EXPECT_TRUE(log.Contains("(" + std::to_string(token.size()) + " characters)"));
  for (auto& line : log.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;

  ASSERT_EQ(androidServices->channels().size(), 1u);
  const auto& channel = androidServices->channels()[0];
  EXPECT_EQ(channel.id, "VeryCoolTopic");
  EXPECT_EQ(channel.name, "VeryCoolTopic");
  EXPECT_EQ(channel.description, "");
  EXPECT_EQ(channel.importance, 1);

  // Handlers end with the controller.
  engine::Object::Destroy(controller->gameObject());
  controller = nullptr;
  tw.Step();
  // Drops the lines from start-up, so the check below sees only what happens after the controller
  // is gone.
  log.Clear();
  pushService.InjectMessage({.from = "srv", .collapseKey = "k", .messageId = "1", .data = {{"Analytics", "X"}}});
  Settle();
  EXPECT_FALSE(log.Contains("Received a message"));
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(PushControllerTest, MissingDependenciesAreLoggedAndNothingIsSubscribed) {
  // Has to come before StartController, since the controller looks at the dependencies while it
  // starts.
  pushService.SetDependencyStatus(push::DependencyStatus::UnavailableMissing);
  StartController();

  EXPECT_TRUE(pushService.topics().empty());
  EXPECT_EQ(pushService.tokensIssued(), 0);
  EXPECT_EQ(account->GetFirebaseToken(), "");
  bool found = false;
  // Compares level and whole text, which Contains cannot do: it looks for a part of the text and
  // ignores the level.
  for (auto& l : log.Lines())
    if (l.level == engine::LogLevel::Error &&
        l.text == "Could not resolve all Firebase dependencies: UnavailableMissing")
      found = true;
  EXPECT_TRUE(found);

  // Switching cannot happen either.
  FirebaseNotificationController::InitFirebaseMessaging();
  Settle();
  EXPECT_FALSE(log.Contains("Firebase messaging enable"));
  EXPECT_EQ(pushService.tokensIssued(), 0);
}

// Level 25 gives no channel and 26 gives one. An unknown level, nullopt, counts as having no
// channels.
TEST_F(PushControllerTest, ChannelsExistFromPlatformLevel26) {
  struct Case {
    std::optional<int> sdk;
    size_t channels;
  } cases[] = {{std::nullopt, 0}, {25, 0}, {26, 1}, {33, 1}};
  for (auto& c : cases) {
    // A fresh device for each case keeps the channel counts from adding up. Set must follow, as
    // the services were given a plain pointer to the old one.
    androidServices = std::make_unique<runtime::SimulatedAndroid>(tw.world());
    android::AndroidServices::Set(androidServices.get());
    androidServices->SetSdkLevel(c.sdk);
    FirebaseNotificationController::CreateChannel("id", "name", "desc", 3);
    EXPECT_EQ(androidServices->channels().size(), c.channels) << c.sdk.value_or(-1);
  }
  // The device of the last case, level 33, is still installed here.
  EXPECT_EQ(androidServices->channels()[0].description, "desc");
  EXPECT_EQ(androidServices->channels()[0].importance, 3);

  // The failed call must end in a log line, not an exception, and must leave the existing channel
  // alone.
  androidServices->FailNextBridgeCall("service unavailable");
  FirebaseNotificationController::CreateChannel("other", "other", "", 1);
  EXPECT_EQ(androidServices->channels().size(), 1u);
  EXPECT_TRUE(log.Contains("service unavailable"));
}

TEST_F(PushControllerTest, MessageDataIsReadKeyByKeyInTheServicesOrder) {
  StartController();
  log.Clear();
  pushService.InjectMessage({.from = "/topics/VeryCoolTopic",
                             .collapseKey = "promo",
                             .messageId = "m1",
                             .data = {{"Analytics", "Push_Promo"}, {"UIView", "Main"}, {"Color", "red"}, {"", "x"}}});
  Settle();

  // The value of the Analytics key becomes an event name with a prefix: Push_Promo is sent as
  // Android_Push_Promo.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Android_Push_Promo"}));
  // Each key ends with a line of key and value. Analytics and UIView are known; Color and the
  // empty key first get a line saying they are not assigned. The empty key explains the double
  // space and the leading space in the last two lines.
  EXPECT_EQ(LinesFrom("Received a message"),
            (std::vector<std::string>{"Received a message from: /topics/VeryCoolTopic, collapse key: promo",
                                      "Analytics event: Android_Push_Promo", "Analytics Push_Promo", "UIView Main",
                                      "Key Color is not assigned.", "Color red", "Key  is not assigned.", " x"}));
}

TEST_F(PushControllerTest, AnEmptyTokenIsLoggedButLeavesTheAccountsToken) {
  // Called directly on the test's thread with no controller started, so the account is updated
  // without Settle.
  FirebaseNotificationController::OnTokenReceived("device-token-0123456789abcdef-0123456789");
  EXPECT_EQ(account->GetFirebaseToken(), "device-token-0123456789abcdef-0123456789");
  log.Clear();
  const int before = announcements;

  FirebaseNotificationController::OnTokenReceived("");
  EXPECT_EQ(account->GetFirebaseToken(), "device-token-0123456789abcdef-0123456789");
  // An empty token must not even be announced, as listeners would react to a change that did not
  // happen.
  EXPECT_EQ(announcements, before);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Received Registration Token: "}));
}

TEST_F(PushControllerTest, DisableDropsTheTokenAndHandlersAndEnableBringsANewTokenOnce) {
  StartController();
  const std::string first = pushService.token();

  FirebaseNotificationController::DisableFirebaseMessaging();
  Settle();
  EXPECT_TRUE(log.Contains("Firebase messaging unsunscribe"));
  EXPECT_EQ(pushService.token(), "");
  EXPECT_TRUE(pushService.topics().empty());
  log.Clear();
  pushService.InjectMessage({.from = "a", .collapseKey = "b", .messageId = "1", .data = {{"Analytics", "Off"}}});
  Settle();
  EXPECT_FALSE(log.Contains("Received a message"));

  // Enabling twice still attaches one pair of handlers.
  FirebaseNotificationController::InitFirebaseMessaging();
  FirebaseNotificationController::InitFirebaseMessaging();
  Settle(5);
  EXPECT_TRUE(log.Contains("Firebase messaging enable"));
  const std::string second = pushService.token();
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(account->GetFirebaseToken(), second);

  log.Clear();
  pushService.InjectMessage({.from = "a", .collapseKey = "b", .messageId = "2", .data = {{"Analytics", "On"}}});
  Settle();
  // The recorder is never cleared, so a list holding only Android_On also shows that the message
  // sent while messaging was off left no event.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Android_On"}));
  int headers = 0;
  // The comparison adds 0 or 1. A second pair of handlers would give 2 headers for the one
  // message.
  for (auto& t : log.Texts()) headers += t.rfind("Received a message", 0) == 0;
  EXPECT_EQ(headers, 1);
}

// Ten characters are too few to show any: six of them would be more than half the token. An empty
// token gives an empty text, without a length.
TEST(PushTokenLine, ShortFormShowsSixCharactersOfALongTokenAndNothingOfAShortOne) {
  EXPECT_EQ(FirebaseNotificationController::ShortToken(""), "");
  EXPECT_EQ(FirebaseNotificationController::ShortToken("abcdefghijklmnopqrstuvwxyz"), "abcdef... (26 characters)");
  EXPECT_EQ(FirebaseNotificationController::ShortToken("abcdefghij"), "*** (10 characters)");
}

}  // namespace
