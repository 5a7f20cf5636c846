// The in-app notifications: building the parts by class name, the showing rules, the popup
// loaders and the list fetch.
#include <gtest/gtest.h>

#include "app/engagement/links/button_open_url.h"
#include "app/engagement/notifications/notification.h"
#include "app/engagement/notifications/notification_manager.h"
#include "app/network/network_constant.h"
#include "platform/engine.h"
#include "platform/ui_views.h"
#include "runtime/devices/recording_url_opener.h"
#include "runtime/web/web_transport.h"
#include "tests/app/engagement/engagement_kit.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace TesmarGroup::Notifications;
using engagementtest::LogCapture;

// Dumping a string as JSON adds the quotes and escapes those inside, so JSON text can itself be
// carried as a string value.
std::string Quote(const std::string& text) { return nlohmann::json(text).dump(); }

// One list entry; parts given as {"ClassName", "value json"}, an empty class name leaves it out.
std::string Entry(const std::string& name, const std::string& criteria, std::pair<std::string, std::string> showing,
                  std::pair<std::string, std::string> task, std::pair<std::string, std::string> loading) {
  // Value holds JSON as text, not as a nested object, so it is escaped once more: {"Name": "x"}
  // becomes "{\"Name\": \"x\"}".
  auto part = [](const std::pair<std::string, std::string>& p) {
    return "{\"Type\": " + Quote("TesmarGroup.Notifications." + p.first) + ", \"Value\": " + Quote(p.second) + "}";
  };
  // criteria goes in unescaped, so it must be empty or finished objects joined by commas, as in
  // Auth(true) + "," + Auth(false).
  std::string out = "{\"Name\": " + Quote(name) + ", \"CriteriaJsons\": [" + criteria + "]";
  if (!showing.first.empty()) out += ", \"ShowingJson\": " + part(showing);
  if (!task.first.empty()) out += ", \"StartTaskJson\": " + part(task);
  if (!loading.first.empty()) out += ", \"LoadingPopupJson\": " + part(loading);
  return out + "}";
}

std::string Auth(bool isAuth) {
  return "{\"Type\": \"TesmarGroup.Notifications.AuthCriteria\", \"Value\": " +
         Quote(std::string("{\"isAuth\": ") + (isAuth ? "true" : "false") + "}") + "}";
}

// The name becomes part of the stored key: Once("spring") is remembered under ShowingKey_spring.
// Entries with the same name therefore share one showing.
std::pair<std::string, std::string> Once(const std::string& name) {
  return {"OnceShowing", "{\"Name\": " + Quote(name) + "}"};
}
const std::pair<std::string, std::string> kAlways{"AlwaysShowing", "{}"};
const std::pair<std::string, std::string> kNow{"InstanceTask", "{}"};
std::pair<std::string, std::string> Doozy(const std::string& popup) {
  return {"LoadingDoozyPopup", "{\"PopupName\": " + Quote(popup) + "}"};
}
std::pair<std::string, std::string> Custom(const std::string& popup, const std::vector<std::string>& messages,
                                           const std::string& url = "", const std::string& event = "") {
  // An empty url or event is still written, as an empty string, so the fields are present in each
  // custom popup.
  return {"LoadingCustomPopup", "{\"PopupName\": " + Quote(popup) +
                                    ", \"PopupTitle\": \"\", \"PopupMessages\": " + nlohmann::json(messages).dump() +
                                    ", \"PopupUrl\": " + Quote(url) + ", \"PopupEvent\": " + Quote(event) + "}"};
}

// Feeds lists straight to NotificationManager::ShowAll, without a network. It registers one popup
// with two labels and a button and one with a single label and no button, records each popup that
// shows, and swaps in an opener that only records links.
class NotificationsTest : public ::testing::Test {
 protected:
  NotificationsTest() {
    tw.LoadEmptyScene();
    ui::PopupTemplate two;
    two.name = "TwoLabels";
    two.labels = {"a", "b"};
    two.buttons.push_back(ui::PopupButtonTemplate{"OK", "Ок", true, ""});
    ui::PopupDatabase::Register(two);
    ui::PopupTemplate buttonless;
    buttonless.name = "NoButton";
    buttonless.labels = {"a"};
    ui::PopupDatabase::Register(buttonless);
    _popupSub = ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      // Other kinds of notification are dropped, so shown.size() is the number of popups that came
      // up.
      if (n.kind == ui::kShow) shown.push_back(n);
    });
    links::UrlOpener::Set(&opener);
  }
  // The callback captures this and is held outside the fixture, so it has to go before shown is
  // destroyed.
  ~NotificationsTest() override { ui::Popups::Notifications().Unsubscribe(_popupSub); }

  void ShowList(const std::vector<std::string>& entries) {
    std::string list = "[";
    for (size_t i = 0; i < entries.size(); ++i) list += (i ? "," : "") + entries[i];
    NotificationManager::ShowAll(list + "]");
  }
  // Lets the queued popups show and hide one after another.
  void ShowQueue() {
    // Twenty rounds of half a second give the queue ten simulated seconds. A popup that is not
    // visible yet is left for the next round, and the fixed count ends the loop even if the queue
    // never empties.
    for (int i = 0; i < 20; ++i) {
      tw.StepFor(0.5);
      if (ui::UIPopup* p = ui::PopupQueue::current(); p && p->isVisible()) p->Hide();
    }
  }

  testkit::TestWorld tw;
  LogCapture log;
  runtime::RecordingUrlOpener opener;
  std::vector<ui::PopupNotification> shown;

 private:
  int _popupSub = 0;
};

// A part builds only if its full type name is known, fits the requested role and its value parses.
// Otherwise the result is null and an error naming the type is logged, so the two checks must
// always be opposites.
TEST_F(NotificationsTest, PartsBuildOnlyForTheirOwnRole) {
  struct Case {
    std::string type, value;
    bool builds;
  };
  const Case cases[] = {
      {"TesmarGroup.Notifications.OnceShowing", "{\"Name\": \"x\"}", true},
      {"TesmarGroup.Notifications.IntervalShowing", "{\"CountOfShowing\": 3, \"TimeOffset\": \"1d\"}", true},
      {"OnceShowing", "{\"Name\": \"x\"}", false},                              // not the full name
      {"TesmarGroup.Notifications.AuthCriteria", "{\"isAuth\": true}", false},  // another role
      {"TesmarGroup.Notifications.OnceShowing", "{\"Name\": ", false},          // unreadable
      {"", "{}", false},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a part that builds is not judged by an error left from an earlier
    // one.
    log.Clear();
    JsonType part{c.type, c.value};
    EXPECT_EQ(part.TryDeserialize<Showing>() != nullptr, c.builds) << c.type << " " << c.value;
    EXPECT_EQ(log.Contains("При десериализации " + c.type + " произошла ошибка "), !c.builds) << c.type;
  }
}

// Both entries use the name spring, so a single popup means that the second entry already found
// the mark left by the first, within the same list.
TEST_F(NotificationsTest, OnceOnlyShowsOncePerNameAndIsMarkedWhenQueued) {
  ShowList({Entry("first", "", Once("spring"), kNow, Doozy("TwoLabels")),
            Entry("second", "", Once("spring"), kNow, Doozy("TwoLabels"))});
  ShowQueue();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(engine::PlayerPrefs::GetString("ShowingKey_spring"), "Showed");
  // Stored: the next list does not show it either.
  ShowList({Entry("again", "", Once("spring"), kNow, Doozy("TwoLabels"))});
  ShowQueue();
  EXPECT_EQ(shown.size(), 1u);
}

// Each entry has its own Once name, so a key that was written too early points to the obstacle
// that failed to stop it. The last one passes {} as its task, which makes Entry leave
// StartTaskJson out.
TEST_F(NotificationsTest, NotUsedUpWhenItCannotShow) {
  // Criteria not met, an unknown popup, a popup without the button its link needs, no start task.
  ShowList({Entry("blocked", Auth(false), Once("a"), kNow, Doozy("TwoLabels")),
            Entry("unknown", "", Once("b"), kNow, Doozy("NoSuchPopup")),
            Entry("buttonless", "", Once("c"), kNow, Custom("NoButton", {"x"}, "https://example.org")),
            Entry("no task", "", Once("d"), {}, Doozy("TwoLabels"))});
  ShowQueue();
  EXPECT_TRUE(shown.empty());
  // A missing key means the notification is still unspent and can show later, once its obstacle is
  // gone.
  for (const char* key : {"ShowingKey_a", "ShowingKey_b", "ShowingKey_c", "ShowingKey_d"})
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(key)) << key;
  EXPECT_TRUE(log.Contains("NoSuchPopup is not in the popup database"));
  EXPECT_TRUE(log.Contains("NoButton has no button"));
}

TEST_F(NotificationsTest, CriteriaAllMustHoldAndABrokenOneBlocks) {
  // AlwaysShowing is a valid part, but a showing rule and not a criterion. Placed among the
  // criteria it fails to build, and this must block the entry instead of being ignored.
  const std::string wrongRole = "{\"Type\": \"TesmarGroup.Notifications.AlwaysShowing\", \"Value\": \"{}\"}";
  ShowList({Entry("met", Auth(true) + "," + Auth(true), kAlways, kNow, Custom("TwoLabels", {"met"})),
            Entry("one unmet", Auth(true) + "," + Auth(false), kAlways, kNow, Custom("TwoLabels", {"unmet"})),
            Entry("wrong role", wrongRole, kAlways, kNow, Custom("TwoLabels", {"wrong"}))});
  ShowQueue();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].texts[0], "met");
  EXPECT_TRUE(log.Contains("При десериализации TesmarGroup.Notifications.AlwaysShowing произошла ошибка"));
}

TEST_F(NotificationsTest, EntriesWithoutRulesAreSkippedAndTheRestShow) {
  // The first entry has criteria but no showing rule, the second has no criteria list at all.
  // Neither may stop the loop before it reaches the third.
  ShowList({"{\"Name\": \"no rule\", \"CriteriaJsons\": []}", "{\"Name\": \"no criteria\", \"ShowingJson\": null}",
            Entry("ok", "", kAlways, kNow, Custom("TwoLabels", {"ok"}))});
  ShowQueue();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(log.Contains("Notification no rule has no"));
}

// The first text is valid JSON of the wrong shape, the second does not parse. Both must end in the
// same logged error instead of an exception leaving ShowAll.
TEST_F(NotificationsTest, AListThatIsNotAnArrayIsARequestError) {
  NotificationManager::ShowAll("{\"Name\": \"not a list\"}");
  NotificationManager::ShowAll("not json");
  const auto lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](auto& l) { return l.text.rfind("Notification request error ", 0) == 0; }),
            2);
}

TEST_F(NotificationsTest, CustomPopupFillsLabelsAndWiresItsFirstButton) {
  std::vector<std::string> events;
  const int sub = ui::GameEvents::Sent().Subscribe([&](const std::string& e) { events.push_back(e); });
  // Three messages meet a template with two labels; the third is dropped, which the comparison
  // with {"one", "two"} checks.
  ShowList({Entry("custom", "", kAlways, kNow,
                  Custom("TwoLabels", {"one", "two", "three"}, "https://example.org/a", "OpenGames"))});
  // ShowQueue is not used here because it would hide the popup, and the button has to be clicked
  // while the popup is current.
  tw.StepFor(0.5);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"one", "two"}));
  ui::UIPopup* popup = ui::PopupQueue::current();
  ASSERT_TRUE(popup);
  // One click has to do both things: open the link and send the game event.
  popup->buttons.front()->Click();
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0].url, "https://example.org/a");
  EXPECT_EQ(events, std::vector<std::string>{"OpenGames"});
  ui::GameEvents::Sent().Unsubscribe(sub);
}

TEST_F(NotificationsTest, OnlyWebLinksReachTheOpener) {
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.c", "intent://x"}) {
    // Emptied for each address, so the size check below counts the popup of this address alone.
    shown.clear();
    ShowList({Entry("link", "", kAlways, kNow, Custom("TwoLabels", {url}, url))});
    ShowQueue();
    ASSERT_EQ(shown.size(), 1u) << url;  // the texts still show
  }
  // Buttons of already hidden popups are gone; a fresh one proves the link is left out.
  ShowList({Entry("link", "", kAlways, kNow, Custom("TwoLabels", {"x"}, "ftp://example.org"))});
  tw.StepFor(0.5);
  ASSERT_TRUE(ui::PopupQueue::current());
  ui::PopupQueue::current()->buttons.front()->Click();
  EXPECT_TRUE(opener.opened().empty());
  EXPECT_TRUE(log.Contains("is not a web address"));
  // The scheme is compared without regard to case.
  EXPECT_TRUE(LoadingCustomPopup::IsWebAddress("HTTPS://example.org"));
}

TEST_F(NotificationsTest, DelayedTaskCallsBackAtOnceForZeroAndLaterOtherwise) {
  int calls = 0;
  DelayedTask now;
  // Delay is left at its default here, and the callback must run inside Run itself: the count is
  // checked before the world steps.
  now.Run([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  DelayedTask later;
  later.Delay = 2;
  later.Run([&] { ++calls; });
  // With a delay of 2 seconds, 1.9 is still too early; another 0.2 brings the total to 2.1 and the
  // second call.
  tw.StepFor(1.9);
  EXPECT_EQ(calls, 1);
  tw.StepFor(0.2);
  EXPECT_EQ(calls, 2);
}

// The manager against a loopback server.
class NotificationManagerTest : public NotificationsTest {
 protected:
  // Makes the transport trust the server's certificate file, pumps it from the world, and points
  // the content base address at the server, so the manager's own request path ends up there.
  NotificationManagerTest() : transport({.caFile = server.caFile()}) {
    runtime::WebTransport::SetCurrent(&transport);
    tw.world().AddPump([this] { transport.Pump(); });
    TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL = server.Url("");
  }
  ~NotificationManagerTest() override { server.SetHandler({}); }

  NotificationManager* Place() {
    auto* go = engine::GameObject::Create("Notifications");
    return go->AddComponent<NotificationManager>();
  }

  // Must stay above transport, whose initialiser reads server.caFile(): members are built in the
  // order of declaration.
  testkit::HttpsServer server;
  runtime::WebTransport transport;
};

TEST_F(NotificationManagerTest, FetchesOnceWhenOnlineAndShowsAfterTheDelay) {
  server.Route("GET", "/lists/notifications.json",
               {.body = "[" +
                        Entry("welcome", "", Once("welcome"), {"DelayedTask", "{\"Delay\": 2}"},
                              Custom("TwoLabels", {"Добро пожаловать!"})) +
                        "]"});
  // Offline before the managers exist, so the zero requests counted below show that they wait for
  // a connection.
  tw.SetOnline(false);
  Place();
  Place();  // a second manager goes away without fetching
  tw.StepFor(1);
  EXPECT_EQ(server.RequestCount(), 0u);
  tw.SetOnline(true);
  // The text reaches the log with the server's answer, before the popup shows. This marks the
  // moment from which the delay is measured.
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return log.Contains("Добро пожаловать"); }));
  EXPECT_TRUE(shown.empty());
  // The task waits 2 seconds: after 1.5 nothing may show, and after one more, 2.5 in all, the
  // popup must be there.
  tw.StepFor(1.5);
  EXPECT_TRUE(shown.empty());
  tw.StepFor(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].texts[0], "Добро пожаловать!");
  tw.StepFor(1);
  // Counted again at the end, so a late fetch by the second manager or a repeated one by the first
  // would be noticed.
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(NotificationManagerTest, AnErrorStatusIsLoggedAndNothingShows) {
  // No route is set for the list, so the request is answered with an error status.
  Place();
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return log.Contains("Notification request error "); }));
  EXPECT_TRUE(shown.empty());
}

TEST_F(NotificationManagerTest, AFailedBundleLeavesTheNotificationUnused) {
  // The entry goes directly to ShowAll; only the bundle is requested from the server, at a path
  // without a route. The Once mark must wait for the popup to load, so a failed download leaves
  // the key unwritten.
  ShowList({Entry("bundle", "", Once("bundle"), kNow,
                  {"LoadingAssetBundleDozzyPopup", "{\"Url\": " + Quote(server.Url("/bundles/missing")) +
                                                       ", \"Crc\": 0, \"PopupAssetName\": \"P\"}"})});
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return log.Contains("Request " + server.Url("/bundles/missing")); }));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("ShowingKey_bundle"));
  EXPECT_TRUE(shown.empty());
}

}  // namespace
