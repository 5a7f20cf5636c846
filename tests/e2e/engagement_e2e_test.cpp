// The companion executable on the engagement screens: the settings switches (the mixer, stored
// across a restart, vibration off silencing the buttons), the links and the support e-mail,
// the rating request once at the tale mission's second stage, the tutorials in order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/companion_run.h"
#include "runtime/prefs/sqlite_store.h"

namespace {

using e2e::json;

// Records keep their trace order, so callers read front() as the level set at start and back() as
// the last one set.
std::vector<json> Mixer(const std::vector<json>& trace, const std::string& parameter) {
  std::vector<json> out;
  for (auto& r : e2e::All(trace, "audio"))
    if (r.value("action", "") == "mixer" && r.value("parameter", "") == parameter) out.push_back(r);
  return out;
}

std::vector<json> Opened(const std::vector<json>& trace) { return e2e::All(trace, "open_url"); }

// Each matching "show" record adds one. A popup's other records, such as its hiding, carry another
// action and don't count, so one showing gives 1.
int Count(const std::vector<json>& trace, const std::string& kind, const std::string& name) {
  int n = 0;
  for (auto& r : e2e::All(trace, kind)) n += r.value("name", "") == name && r.value("action", "") == "show";
  return n;
}

// The frame of the first record of `kind` named `name`; -1 when there is none.
int64_t FrameOf(const std::vector<json>& trace, const std::string& kind, const std::string& url) {
  // The match is on the exact "url" field, and the earliest record in trace order wins. A found
  // record that lacks a frame gives 0, which keeps it distinct from the -1 of no match.
  for (auto& r : trace)
    if (r.value("kind", "") == kind && r.value("url", "") == url) return r.value("frame", int64_t{0});
  return -1;
}

// Runs within one test share the stored data: a later RunScript starts already signed in and with
// the earlier preferences, which is how the tests check a restart.
class EngagementEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override {
    withNotifications = true;
    StartServer();
  }
  // Writes straight into the preferences file the companion reads, so call it between runs. The
  // store is local and is destroyed on return, before the next run starts.
  void StoreInt(const std::string& key, int value) {
    runtime::SqlitePlayerPrefsStore store(runtime::SqlitePlayerPrefsStore::DefaultFile(DataDir()));
    store.Set(key, value);
  }
};

TEST_F(EngagementEndToEnd, SettingsSwitchesLinksAndTheSupportMail) {
  // The seed's notifications come first: the welcome, then the bundle's popup.
  const auto first = RunScript(std::string(e2e::kSignUp) + R"(expect Добро пожаловать!
wait 1
popup hide
until popup SpringPopup 20
wait 1
popup hide
wait 1
event Open_Settings
until view Settings
wait 1
press Canvas/Settings/Sound
until prefs Sound
tap Canvas/Settings/Site
until open_url https://tesmar.example/
press Canvas/Settings/Vibration
until prefs GameVibrationState
tap Canvas/Settings/Privacy
until open_url https://tesmar.example/privacy
press Canvas/Settings/Support
until open_url mailto:support@tesmar.example?subject=%D0%92%D0%BE%D0%BF%D1%80%D0%BE%D1%81%20%D0%BE%20%D0%BF%D1%80%D0%B8%D0%BB%D0%BE%D0%B6%D0%B5%D0%BD%D0%B8%D0%B8&body=%D0%97%D0%B4%D1%80%D0%B0%D0%B2%D1%81%D1%82%D0%B2%D1%83%D0%B9%D1%82%D0%B5%21%20%D0%A3%20%D0%BC%D0%B5%D0%BD%D1%8F%20%D0%B2%D0%BE%D0%BF%D1%80%D0%BE%D1%81%20%D0%BE%20%D0%BF%D1%80%D0%B8%D0%BB%D0%BE%D0%B6%D0%B5%D0%BD%D0%B8%D0%B8.
quit
)");
  ASSERT_EQ(first.code, 0) << first.err;
  // The mixer: on at start, then off at the switch.
  const auto sound = Mixer(first.trace, "sound");
  // One record comes from the start and at least one from the switch; with a single record,
  // front() and back() would be the same.
  ASSERT_GE(sound.size(), 2u);
  EXPECT_EQ(sound.front().value("db", 0.0), 20);
  EXPECT_EQ(sound.back().value("db", 0.0), -80);
  bool storedOff = false;
  // The preference holds the mixer level itself, -80 when muted, not a true/false flag.
  for (auto& r : e2e::All(first.trace, "prefs")) storedOff |= r["key"] == "Sound" && r["value"] == -80;
  EXPECT_TRUE(storedOff);
  // One haptic from the tap before vibration went off, none from the tap after.
  const int64_t offFrame = FrameOf(first.trace, "open_url", "https://tesmar.example/privacy");
  int before = 0, after = 0;
  // The border is two frames past the site link, so the haptic of that same tap still counts as
  // before. With the link at frame 300, haptics at 300 and 301 are before, and one at 302 is
  // after.
  for (auto& r : e2e::All(first.trace, "haptic"))
    (r.value("frame", int64_t{0}) < FrameOf(first.trace, "open_url", "https://tesmar.example/") + 2 ? before : after)++;
  EXPECT_GE(before, 1);
  EXPECT_EQ(after, 0) << "a button vibrated with vibration off";
  // FrameOf gives -1 for a link that never opened, so this shows that the privacy tap took effect
  // and the silence was not just a missed tap.
  EXPECT_GT(offFrame, 0);
  const auto opened = Opened(first.trace);
  // Exactly the site, the privacy page and the mail, in script order, so index 2 below is the
  // mail.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].value("target", ""), "mail");
  EXPECT_EQ(opened[2].value("recipient", ""), "support@tesmar.example");
  EXPECT_EQ(opened[2].value("subject", ""), "Вопрос о приложении");
  EXPECT_EQ(opened[2].value("body", ""), "Здравствуйте! У меня вопрос о приложении.");
  // In a mailto link a plus sign is a literal plus, so spaces have to be written as %20.
  EXPECT_EQ(opened[2].value("url", "").find('+'), std::string::npos);

  // After a restart the mixer starts muted and the switches show what was chosen.
  const auto second = RunScript(R"(until view Sunflower 30
event Open_Settings
until view Settings
wait 1
dump
quit
)");
  ASSERT_EQ(second.code, 0) << second.err;
  const auto restarted = Mixer(second.trace, "sound");
  ASSERT_FALSE(restarted.empty());
  // The first record of this run is checked, since nothing in its script touches the switch: the
  // level can only come from storage.
  EXPECT_EQ(restarted.front().value("db", 0.0), -80);
  const auto screens = e2e::All(second.trace, "screen");
  ASSERT_FALSE(screens.empty());
  std::map<std::string, bool> toggles;
  // A toggle dumped without a value counts as on, so it can't pass for one switched off.
  for (auto& c : screens.back()["controls"])
    if (c.value("type", "") == "Toggle") toggles[c.value("path", "")] = c.value("value", true);
  EXPECT_EQ(toggles["Canvas/Settings/Sound"], false);
  EXPECT_EQ(toggles["Canvas/Settings/Vibration"], false);
  EXPECT_EQ(toggles["Canvas/Settings/Music"], true);
}

TEST_F(EngagementEndToEnd, RatingOnceAtTheSecondStageAndTutorialsInOrder) {
  const auto signUp = RunScript(std::string(e2e::kSignUp) + R"(until view Sunflower
wait 1
quit
)");
  ASSERT_EQ(signUp.code, 0) << signUp.err;
  EXPECT_EQ(Count(signUp.trace, "popup", "RatePopup"), 0);
  // Puts the mission at its second stage without scanning; the sign-up run above showed no rating
  // request before this.
  StoreInt("TaleScanning", 2);

  // Help is pressed four times but three tutorials are expected, so the last press has to show
  // nothing. Each popup is hidden before the next press.
  const auto rating = RunScript(R"(until popup RatePopup 30
expect Оценить в Play Market
wait 1
press PopupCanvas/RatePopup/Container/Buttons/Rate
until open_url https://play.google.com/store/apps/details?id=ru.tesmar.companion
press Canvas/Sunflower/Help
until popup TutorialScan
wait 1
popup hide
wait 1
press Canvas/Sunflower/Help
until popup TutorialTales
wait 1
popup hide
wait 1
press Canvas/Sunflower/Help
until popup TutorialCollections
wait 1
popup hide
wait 1
press Canvas/Sunflower/Help
wait 2
quit
)");
  ASSERT_EQ(rating.code, 0) << rating.err;
  EXPECT_EQ(Count(rating.trace, "popup", "RatePopup"), 1);
  std::vector<std::string> tutorials;
  // rfind with position 0 matches only at the start of the name, so this is a prefix test.
  for (auto& r : e2e::All(rating.trace, "popup"))
    if (r.value("action", "") == "show" && r.value("name", "").rfind("Tutorial", 0) == 0)
      tutorials.push_back(r.value("name", ""));
  EXPECT_EQ(tutorials, (std::vector<std::string>{"TutorialScan", "TutorialTales", "TutorialCollections"}));

  // A third run on the same data: neither the rating request nor a tutorial may return after a
  // restart, even when Help is pressed.
  const auto later = RunScript(R"(until view Sunflower 30
wait 2
press Canvas/Sunflower/Help
wait 2
quit
)");
  ASSERT_EQ(later.code, 0) << later.err;
  EXPECT_EQ(Count(later.trace, "popup", "RatePopup"), 0);
  // Stricter than the filter above: a tutorial record with any action fails, not just a "show".
  for (auto& r : e2e::All(later.trace, "popup")) EXPECT_NE(r.value("name", "").rfind("Tutorial", 0), 0u);
}

}  // namespace
