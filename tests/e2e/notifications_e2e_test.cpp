// The companion executable against the reference server's notification list: the once-only
// welcome two seconds after the list, not on the next launch; the list fetched once after going
// online; an entry with an unknown class logged and not shown; a popup from a bundle.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

using e2e::json;
using e2e::Requests;

const char* const kListPath = "/lists/notifications.json";

const json* WelcomeShown(const std::vector<json>& trace) {
  for (auto& r : trace)
    if (r.value("kind", "") == "popup" && r.value("name", "") == "TextOkeyPopup" && r.value("action", "") == "show" &&
        r["title"] == "Добро пожаловать!")
      return &r;
  return nullptr;
}

bool Logged(const std::vector<json>& trace, const std::string& level, const std::string& start) {
  for (auto& r : e2e::All(trace, "log"))
    if (r.value("level", "") == level && r.value("text", "").rfind(start, 0) == 0) return true;
  return false;
}

// The bundle's popup on the dumped screen: its title over its close button, both in the middle of
// the screen, neither spanning it nor at its top-left corner.
void ExpectBundlePopupIsAPanelInTheMiddle(const std::vector<json>& trace) {
  const std::vector<json> screens = e2e::All(trace, "screen");
  ASSERT_EQ(screens.size(), 1u);
  const double width = screens[0].at("width").get<double>(), height = screens[0].at("height").get<double>();
  std::map<std::string, std::array<double, 4>> rects;
  for (const json& c : screens[0].at("controls"))
    rects[c.value("path", "")] = c.at("rect").get<std::array<double, 4>>();
  const std::string popup = "PopupCanvas/SpringPopup/Container/";
  ASSERT_TRUE(rects.count(popup + "Title") && rects.count(popup + "Close")) << screens[0].dump();
  const auto title = rects[popup + "Title"], close = rects[popup + "Close"];
  for (const auto& r : {title, close}) {
    EXPECT_NEAR(r[0] + r[2] / 2, width / 2, 1) << "centred across";
    EXPECT_GT(r[0], width * 0.05);
    EXPECT_LT(r[2], width * 0.9);
    EXPECT_GT(r[1], height * 0.25);
    EXPECT_LT(r[1] + r[3], height * 0.75);
  }
  EXPECT_LE(title[1] + title[3], close[1]) << "the title over the button";
  EXPECT_GE(close[3], 100 * height / 1920) << "a button a finger can press";
}

class NotificationsEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override {
    withNotifications = true;
    StartServer();
  }
};

TEST_F(NotificationsEndToEnd, WelcomeOnceAfterTwoSecondsBundlePopupAndABrokenEntryLogged) {
  const auto first = RunScript(R"(until popup TextOkeyPopup 30
expect Добро пожаловать!
wait 1
popup hide
until popup SpringPopup 20
expect Весенние сказки уже здесь!
wait 1
dump
popup hide
wait 1
quit
)");
  ASSERT_EQ(first.code, 0) << first.err;
  ExpectBundlePopupIsAPanelInTheMiddle(first.trace);
  const auto lists = Requests(first.trace, kListPath);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].value("status", 0), 200);
  const json* welcome = WelcomeShown(first.trace);
  ASSERT_TRUE(welcome);
  const double delay = welcome->value("time", 0.0) - lists[0].value("time", 0.0);
  EXPECT_GE(delay, 1.9);
  EXPECT_LE(delay, 3.0);
  // The unknown class is an error line; the members-only entry (criterion false) never shows.
  EXPECT_TRUE(
      Logged(first.trace, "Error", "При десериализации TesmarGroup.Notifications.SometimesShowing произошла ошибка"));
  for (auto& popup : e2e::All(first.trace, "popup")) EXPECT_NE(popup["title"], "Только для своих");
  EXPECT_TRUE(Logged(first.trace, "Info", "Load WeeklyTip"));
  EXPECT_FALSE(e2e::RequestsContaining(first.trace, "/notifications/Android/notifications").empty());
  bool marked = false;
  for (auto& r : e2e::All(first.trace, "prefs")) marked |= r["key"] == "ShowingKey_welcome" && r["value"] == "Showed";
  EXPECT_TRUE(marked);

  // The next launch fetches the list again and shows neither once-only popup.
  const auto second = RunScript("wait 10\nquit\n");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(Requests(second.trace, kListPath).size(), 1u);
  EXPECT_FALSE(WelcomeShown(second.trace));
  EXPECT_FALSE(e2e::Has(second.trace, "popup", "SpringPopup"));
}

TEST_F(NotificationsEndToEnd, OfflineAtStartTheListIsFetchedOnceAfterGoingOnline) {
  const auto run = RunScript(R"(offline
until popup TextOkeyPopup 30
wait 3
online
wait 4
popup hide
wait 2
popup hide
until popup SpringPopup 20
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto lists = Requests(run.trace, kListPath);
  ASSERT_EQ(lists.size(), 1u);
  // Not before the offline popup was up three seconds.
  const json* offline = e2e::Find(run.trace, "popup", "TextOkeyPopup", "show");
  ASSERT_TRUE(offline);
  EXPECT_GE(lists[0].value("time", 0.0) - offline->value("time", 0.0), 2.9);
  EXPECT_TRUE(WelcomeShown(run.trace));
}

// A list of the test's own: a web link is opened from the popup's button, any other scheme is
// left out (the popup still shows its texts).
class NotificationLinksEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override {
    const auto content = Folder() / "content";
    std::filesystem::copy(SeedContent(), content, std::filesystem::copy_options::recursive);
    auto entry = [](const std::string& name, const std::string& message, const std::string& url) {
      const json value = {{"PopupName", "TextOkeyPopup"},
                          {"PopupTitle", ""},
                          {"PopupMessages", {message, "…"}},
                          {"PopupUrl", url},
                          {"PopupEvent", ""}};
      return json{
          {"Name", name},
          {"CriteriaJsons", json::array()},
          {"ShowingJson", {{"Type", "TesmarGroup.Notifications.AlwaysShowing"}, {"Value", "{}"}}},
          {"StartTaskJson", {{"Type", "TesmarGroup.Notifications.InstanceTask"}, {"Value", "{}"}}},
          {"LoadingPopupJson", {{"Type", "TesmarGroup.Notifications.LoadingCustomPopup"}, {"Value", value.dump()}}}};
    };
    std::ofstream(content / "lists/notifications.json")
        << json::array({entry("script", "Сценарий", "javascript:alert(1)"),
                        entry("web", "Сайт", "https://tesmar.example/news")})
               .dump();
    StartServer([&](devserver::ServerOptions& o) { o.contentDir = content; });
  }
};

TEST_F(NotificationLinksEndToEnd, OnlyAWebLinkOfANotificationIsOpened) {
  const auto run = RunScript(R"(until popup TextOkeyPopup 30
expect Сценарий
wait 1
press PopupCanvas/TextOkeyPopup/Container/Buttons/OK
expect Сайт
wait 1
press PopupCanvas/TextOkeyPopup/Container/Buttons/OK
until open_url https://tesmar.example/news
wait 1
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto opened = e2e::All(run.trace, "open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].value("target", ""), "web");
  EXPECT_TRUE(
      Logged(run.trace, "Error", "Notification TextOkeyPopup: the link javascript:alert(1) is not a web address"));
}

}  // namespace
