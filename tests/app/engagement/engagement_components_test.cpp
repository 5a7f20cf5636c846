// The engagement components of the screens: tutorials, page dots, the rating request, links and
// the support e-mail, the settings switches, tips and the short-login hint.
#include <gtest/gtest.h>

#include "TesmarGroup.Utility.ProgressBars/button_vibration.h"
#include "app/engagement/links/open_url.h"
#include "app/engagement/links/send_mail_cross_platform.h"
#include "app/engagement/menu_controller.h"
#include "app/engagement/rating/open_rate_popup.h"
#include "app/engagement/settings/settings_controller.h"
#include "app/engagement/small_components.h"
#include "app/engagement/tips/once_tip.h"
#include "app/engagement/tips/tip_fader.h"
#include "app/engagement/tutorials/invoke_tutorials.h"
#include "app/engagement/tutorials/pagination.h"
#include "platform/engine.h"
#include "platform/engine/animator.h"
#include "platform/engine/rect_transform.h"
#include "platform/ui_views.h"
#include "runtime/audio/audio_system.h"
#include "runtime/devices/headless_haptics.h"
#include "runtime/devices/recording_url_opener.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace TesmarGroup::Utiles::Tutorial;
using TesmarGroup::Utiles::SendMailCrossPlatform;

// Shared setup: an empty scene, four popup templates to be shown by name, a list of the popups
// shown and an opener that records addresses. Tests advance time by hand through tw, so delays and
// fades can be checked midway.
class EngagementComponentsTest : public ::testing::Test {
 protected:
  EngagementComponentsTest() {
    tw.LoadEmptyScene();
    for (const char* name : {"First", "Second", "Third", "RatePopup"}) {
      ui::PopupTemplate t;
      t.name = name;
      t.labels = {name};
      t.buttons.push_back(ui::PopupButtonTemplate{"OK", "Ок", true, ""});
      ui::PopupDatabase::Register(t);
    }
    _sub = ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      if (n.kind == ui::kShow) shown.push_back(n.name);
    });
    links::UrlOpener::Set(&opener);
  }
  // The subscription's lambda captures this and the notification source outlives the fixture, so
  // it must be removed before shown goes away.
  ~EngagementComponentsTest() override { ui::Popups::Notifications().Unsubscribe(_sub); }

  // Puts the component on an active object of its own. A component that needs its fields before
  // its activation hooks run is instead added to an inactive object, which is then activated.
  template <class T>
  T* Add(const std::string& name = "Object") {
    return engine::GameObject::Create(name)->AddComponent<T>();
  }

  testkit::TestWorld tw;
  runtime::RecordingUrlOpener opener;
  std::vector<std::string> shown;

 private:
  int _sub = 0;
};

TEST_F(EngagementComponentsTest, TutorialsShowInOrderEachOnce) {
  auto* tutorials = Add<InvokeTutorials>();
  tutorials->tutorials = {{"First"}, {"Second"}, {"Third"}};
  // First counts as done, so the call below moves on to Second, whose key is written at once,
  // before any frame runs.
  engine::PlayerPrefs::SetString("TutorialKey_First", "Skipped");
  tutorials->ShowTutorial(0);
  EXPECT_EQ(engine::PlayerPrefs::GetString("TutorialKey_Second"), "Showed");
  tutorials->ShowTutorial(0.5f);
  tw.StepFor(0.3);
  EXPECT_EQ(shown, std::vector<std::string>{"Second"});  // the third waits for its delay
  // After this, 0.6 s have passed against a delay of 0.5, so Third is due, and it must appear only
  // once despite the further call.
  tw.StepFor(0.3);
  tutorials->ShowTutorial(0);
  tw.Step();
  EXPECT_EQ(shown, (std::vector<std::string>{"Second", "Third"}));

  tutorials->ResetPrefs();  // all showable again, the first at once
  tw.Step();
  EXPECT_EQ(shown.back(), "First");
  // Skipping marks the remaining tutorials too, so the last call adds nothing to the three popups
  // so far.
  tutorials->SkipTutorial();
  EXPECT_EQ(engine::PlayerPrefs::GetString("TutorialKey_Second"), "Skipped");
  tutorials->ShowTutorial(0);
  tw.Step();
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(EngagementComponentsTest, PaginationIgnoresPagesWithoutADot) {
  auto* pagination = Add<Pagination>("Dots");
  // Without a fade the dots have their final colour at once, so alpha can be compared exactly.
  pagination->duration = 0;
  for (int i = 0; i < 3; ++i)
    engine::GameObject::Create("Dot" + std::to_string(i), pagination->gameObject())->AddComponent<engine::Image>();
  tw.Step();
  ASSERT_EQ(pagination->points().size(), 3u);
  EXPECT_EQ(pagination->points()[0]->color.a, pagination->selectedColor.a);
  pagination->SetPage(2);
  // Three dots allow pages 0 to 2; 3 and -1 fall outside and must leave page 2 selected.
  pagination->SetPage(3);
  pagination->SetPage(-1);
  EXPECT_EQ(pagination->currentPage(), 2);
  EXPECT_EQ(pagination->points()[2]->color.a, pagination->selectedColor.a);
  EXPECT_EQ(pagination->points()[0]->color.a, pagination->unselectedColor.a);
}

TEST_F(EngagementComponentsTest, PageTriggerSelectsAndDeselectsItsPage) {
  auto* trigger = Add<PageTrigger>();
  std::string heard;
  trigger->onSelectPage.AddListener([&] { heard += "S"; });
  trigger->onDeselectPage.AddListener([&] { heard += "D"; });
  // Page 1 leaves 0 (D), each 0 selects, even when repeated (SS), 2 leaves again (D), and 3 is
  // silent because the page before it wasn't 0.
  for (int page : {1, 0, 0, 2, 3}) trigger->SelectedPage(page);  // trigger page 0, previous starts at 0
  EXPECT_EQ(heard, "DSSD");
}

TEST_F(EngagementComponentsTest, RatingRequestOnceAtTheSecondStageWithTheStoreLink) {
  engine::PlayerPrefs::SetInt("TaleScanning", 3);
  Add<OpenRatePopup>();
  tw.StepFor(0.5);
  EXPECT_TRUE(shown.empty());

  engine::PlayerPrefs::SetInt("TaleScanning", 2);
  auto* rate = Add<OpenRatePopup>("Rate");
  // The popup's button opens the address of the OpenLink on the same object, so the link is added
  // before time advances.
  rate->gameObject()->AddComponent<OpenLink>()->urlForAndroid = "https://play.google.com/store/apps/details?id=x";
  tw.StepFor(0.5);
  ASSERT_EQ(shown, std::vector<std::string>{"RatePopup"});
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RatePopupShow"), 1);
  ui::UIPopup* popup = ui::Input::topmostPopup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->hideOnBackButton);
  EXPECT_EQ(popup->buttons[0]->gameObject()->GetComponentInChildren<engine::Text>()->text, "Оценить в Play Market");
  popup->buttons[0]->Click();
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0].kind, runtime::AddressKind::StorePage);

  // TaleScanning is still 2, so it is the RatePopupShow flag written earlier that holds this one
  // back.
  Add<OpenRatePopup>("Again");
  tw.StepFor(0.5);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(EngagementComponentsTest, SupportMailEscapesBlanksAsPercentTwenty) {
  // A blank must become %20 and a literal plus %2B, because form encoding writes blanks as plus
  // signs, which a mail client may show as they are.
  EXPECT_EQ(SendMailCrossPlatform::EscapeURL("Вопрос по игре 1+1 & co"),
            "%D0%92%D0%BE%D0%BF%D1%80%D0%BE%D1%81%20%D0%BF%D0%BE%20%D0%B8%D0%B3%D1%80%D0%B5%201%2B1%20%26%20co");
  auto* mail = Add<SendMailCrossPlatform>();
  mail->supportEmail = "help@example.org";
  mail->subjectEmail = "Вопрос из приложения";
  mail->SendEmail("Привет, всё работает?");
  // TestSending brings its own body text and must leave the component's subject as it was.
  mail->TestSending();
  ASSERT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(opener.opened()[0].url.find('+'), std::string::npos);
  EXPECT_EQ(opener.opened()[0].recipient, "help@example.org");
  EXPECT_EQ(opener.opened()[0].subject, "Вопрос из приложения");
  EXPECT_EQ(opener.opened()[0].body, "Привет, всё работает?");
  EXPECT_EQ(opener.opened()[1].body, "Text sample");
  EXPECT_EQ(mail->subjectEmail, "Вопрос из приложения");
}

TEST_F(EngagementComponentsTest, LinksOpenTheirAndroidAddresses) {
  // Every field holds a different address, so the recorded one tells which was used: OpenUrlAdr
  // takes url, while OpenUrlByPlatform takes androidUrl.
  auto* url = Add<TesmarGroup::Utiles::OpenUrl>();
  url->url = "https://example.org/a";
  url->androidUrl = "https://example.org/android";
  url->iosUrl = "https://example.org/ios";
  url->OpenUrlAdr();
  url->OpenUrlByPlatform();
  auto* link = Add<OpenLink>();
  link->urlForAndroid = "https://example.org/link";
  link->OpenUrl();
  ASSERT_EQ(opener.opened().size(), 3u);
  EXPECT_EQ(opener.opened()[0].url, "https://example.org/a");
  EXPECT_EQ(opener.opened()[1].url, "https://example.org/android");
  EXPECT_EQ(opener.opened()[2].url, "https://example.org/link");
}

TEST_F(EngagementComponentsTest, SettingsStartFromTheStoredStatesAndDriveTheMixerAndHaptics) {
  auto* audio = Add<runtime::AudioSystem>("Audio");
  runtime::HeadlessHaptics haptics;
  capture::Haptics::Set(&haptics);
  // The stored number is the mixer level itself: -80 for off, 20 for on. The other two switches
  // have nothing stored and must start on.
  engine::PlayerPrefs::SetInt("Sound", -80);
  auto* settings = Add<SettingsController>("Settings");
  auto toggle = [](const char* name) {
    return engine::Handle<engine::Toggle>(engine::GameObject::Create(name)->AddComponent<engine::Toggle>());
  };
  settings->backgroundMusic = toggle("Music");
  settings->sound = toggle("Sound");
  settings->vibration = toggle("Vibration");
  // The settings apply their stored states in this first step, so the toggles have to be assigned
  // before it.
  tw.Step();
  float db = 0;
  EXPECT_FALSE(settings->sound->isOn());
  ASSERT_TRUE(audio->mixer().GetFloat("sound", db));
  EXPECT_EQ(db, -80);
  EXPECT_TRUE(settings->backgroundMusic->isOn());
  EXPECT_TRUE(settings->vibration->isOn());

  settings->SetSoundState(true);
  ASSERT_TRUE(audio->mixer().GetFloat("sound", db));
  EXPECT_EQ(db, 20);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound"), 20);
  settings->SetBackgroundMusicState(false);
  ASSERT_TRUE(audio->mixer().GetFloat("background", db));
  EXPECT_EQ(db, -80);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Background_Music"), -80);

  auto* button = Add<ButtonVibration>("Button");
  engine::PointerEventData pointer;
  button->OnPointerDown(pointer);
  settings->SetVibrationState(false);
  // The second press comes after vibration is off, so only the first is played.
  button->OnPointerDown(pointer);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("GameVibrationState"), -80);
  EXPECT_EQ(haptics.played().size(), 1u);
  EXPECT_FALSE(haptics.hapticsActive());
}

TEST_F(EngagementComponentsTest, OnceTipShowsOnlyOnItsFirstCreation) {
  int shows = 0;
  for (int i = 0; i < 2; ++i) {
    auto* go = engine::GameObject::Create("Tip");
    // Kept inactive until the name and the listener are set, since the tip decides on activation
    // whether to show. The second pass finds "Showed" stored under the tip's bare name and stays
    // quiet.
    go->SetActive(false);
    auto* tip = go->AddComponent<OnceTip>();
    tip->Name = "ScanTip";
    tip->show.AddListener([&] { ++shows; });
    go->SetActive(true);
  }
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("ScanTip"), "Showed");
}

TEST_F(EngagementComponentsTest, ShortLoginHintShowsBelowTheRequiredLength) {
  auto* tip = engine::GameObject::Create("Tip");
  auto* field = engine::GameObject::Create("Login")->AddComponent<engine::InputField>();
  auto* go = engine::GameObject::Create("Check");
  go->SetActive(false);
  auto* check = go->AddComponent<TesmarGroup::Utiles::FethLengthString>();
  check->tip = engine::Handle<engine::GameObject>(tip);
  check->inputLogin = engine::Handle<engine::InputField>(field);
  go->SetActive(true);
  EXPECT_FALSE(tip->activeSelf());
  // One letter is too short and two are enough. The tip was active when created; activating the
  // check is what hid it.
  field->SetTextWithEvent("я");
  EXPECT_TRUE(tip->activeSelf());
  field->SetTextWithEvent("яр");
  EXPECT_FALSE(tip->activeSelf());
}

TEST_F(EngagementComponentsTest, HeaderMenuOpensByFlagsAndClosesOnceItsAnimationHasPlayed) {
  auto* menu = Add<MenuController>("Header");
  auto* animator = menu->gameObject()->AddComponent<engine::Animator>();
  menu->animator = engine::Handle<engine::Animator>(animator);
  int closed = 0;
  menu->CloseHeader.AddListener([&] { ++closed; });
  menu->ShowMenu();
  EXPECT_TRUE(animator->GetBool("FirstOpen"));
  EXPECT_FALSE(animator->GetBool("AvatarEdit"));
  menu->ShowMenu();
  EXPECT_TRUE(animator->GetBool("AvatarEdit"));

  animator->SetStateLength("Open", 2);
  animator->Play("Open", 0.25f);  // half a second into a two-second state: still playing
  menu->Close();
  EXPECT_EQ(closed, 0);
  // A state other than Open doesn't count, even when it is nearly over.
  animator->Play("Closed", 0.9f);
  menu->Close();
  EXPECT_EQ(closed, 0);
  animator->SetStateLength("Open", 0.5f);
  // 0.9 of half a second is 0.45 s, less than the 0.5 s that didn't suffice above, so elapsed
  // seconds alone don't decide.
  animator->Play("Open", 0.9f);  // a short state played through
  menu->Close();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(animator->GetBool("FirstOpen"));
  EXPECT_FALSE(animator->GetBool("AvatarEdit"));
}

TEST_F(EngagementComponentsTest, TheScreenStaysOnFromTheFirstFrame) {
  // Checked beforehand so that the later match shows a real change.
  EXPECT_NE(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  Add<DisableLockScreen>();
  tw.Step();
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

TEST_F(EngagementComponentsTest, TipFaderShowsTheTipAgainAndFadesItOut) {
  auto* tip = engine::GameObject::Create("Tip");
  auto* group = tip->AddComponent<engine::CanvasGroup>();
  auto* fader = tip->AddComponent<CanvasGroupFader>();
  // The fade runs from 0.5 s to 1.5 s. At 0.4 s alpha is still 1; at 1.0 s it is halfway, near
  // 0.5, with wide bounds around it; at 2.0 s the fade is over.
  fader->delay = 0.5f;
  fader->duration = 1;
  // Starting from 0 shows that activating TipFader brings the tip back.
  group->alpha = 0;
  auto* go = engine::GameObject::Create("Fader");
  go->SetActive(false);
  go->AddComponent<TipFader>()->tip = engine::Handle<engine::GameObject>(tip);
  go->SetActive(true);
  EXPECT_EQ(group->alpha, 1);
  tw.StepFor(0.4);
  EXPECT_EQ(group->alpha, 1);
  tw.StepFor(0.6);
  EXPECT_GT(group->alpha, 0.3f);
  EXPECT_LT(group->alpha, 0.7f);
  tw.StepFor(1);
  EXPECT_EQ(group->alpha, 0);
}

}  // namespace
