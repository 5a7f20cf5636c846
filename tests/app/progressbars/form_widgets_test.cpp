/*
 * Exercises small form widgets: a validator that switches a submit button, a button with two
 * looks, a text mask, vibration on a click, links in a text and a switch for all UI canvases.
 * Objects are mostly built inactive, so that a component wakes with its fields assigned, and are
 * then driven through the calls an input or event system would make. Outcomes are read from
 * component state, from the log and from recorders that stand in for the haptics and the URL
 * opener. Those recorders are local to a test but installed globally, so each is reset before it
 * goes out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TesmarGroup.Utility.ProgressBars/button_state_controll.h"
#include "TesmarGroup.Utility.ProgressBars/button_state_extantion.h"
#include "TesmarGroup.Utility.ProgressBars/button_vibration.h"
#include "TesmarGroup.Utility.ProgressBars/open_hyperlinks.h"
#include "TesmarGroup.Utility.ProgressBars/text_mask.h"
#include "TesmarGroup.Utility.ProgressBars/ui_disabler.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/open_url.h"
#include "platform/screen_rects.h"
#include "runtime/input/input_source.h"
#include "runtime/layout/screen_size.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using TesmarGroup::Utiles::UI::ButtonStateControll;
using TesmarGroup::Utiles::UI::ButtonStateExtantion;
using TesmarGroup::Utiles::UI::InputFetcher;
using TesmarGroup::Utiles::UI::OpenHyperlinks;
using TesmarGroup::Utiles::UI::StateButtonType;

namespace {

class FormWidgetsTest : public ::testing::Test {
 protected:
  FormWidgetsTest() {
    // The screen size is fixed before the scene loads; the link test computes its finger positions
    // from the height of 1920.
    runtime::SetScreenSize(1080, 1920);
    tw.LoadEmptyScene();
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  // The listener writes into this fixture's lines, so it has to be removed before they are
  // destroyed.
  ~FormWidgetsTest() override { Debug::RemoveListener(_log); }

  // Searches all lines since the fixture was built, so a match tells that something was logged but
  // not by which step.
  bool Logged(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  testkit::TestWorld tw;
  std::vector<std::string> lines;
  int _log = 0;
};

// A form: a button with its validator and `count` fields with hints, built inactive so that
// the validator wakes with its fields assigned.
struct Form {
  // These pointers do not own anything: the objects belong to the world and stay there after the
  // Form itself is gone.
  GameObject* root;
  ButtonStateControll* control;
  std::vector<InputField*> fields;
  std::vector<GameObject*> tips;
  std::vector<std::string> events;

  // The event listeners capture this, so a Form must not be copied or moved, and it must outlive
  // any event its control raises.
  Form(int count, int minimum, bool similar, bool withTips = true) {
    root = GameObject::Create("Form");
    root->SetActive(false);
    auto* buttonObject = GameObject::Create("Submit", root);
    buttonObject->AddComponent<Button>();
    control = buttonObject->AddComponent<ButtonStateControll>();
    control->similar = similar;
    for (int i = 0; i < count; ++i) {
      fields.push_back(GameObject::Create("Field", root)->AddComponent<InputField>());
      tips.push_back(GameObject::Create("Tip", root));
      // Each field asks for a hint; without tips the pointer is null, which is the faulty setup
      // the logging test needs.
      control->inputs.push_back(InputFetcher{fields.back(), minimum, true, withTips ? tips.back() : nullptr});
    }
    // Attached before activation, so that verdicts given while the validator wakes are recorded
    // too. Tests look at the last event, not at how many there were.
    control->OnValidate.AddListener([this] { events.push_back("valid"); });
    control->NoValidate.AddListener([this] { events.push_back("invalid"); });
    root->SetActive(true);
  }
};

TEST_F(FormWidgetsTest, FieldsAreValidWhenLongEnoughCountingCharacters) {
  Form form(2, 4, false);
  form.fields[0]->set_text("Юля");  // three characters, six bytes
  EXPECT_EQ(form.events.back(), "invalid");
  EXPECT_TRUE(form.tips[0]->activeSelf());
  // Four characters meet the minimum of 4 exactly, so the limit is inclusive.
  form.fields[0]->set_text("Юлия");
  form.fields[1]->set_text("abcd");
  EXPECT_EQ(form.events.back(), "valid");
  EXPECT_FALSE(form.tips[0]->activeSelf());
  EXPECT_FALSE(form.tips[1]->activeSelf());

  auto* box = GameObject::Create("Agree", form.root)->AddComponent<Toggle>();
  // The box joins a form that is already awake, so the test asks for a new verdict by hand. The
  // empty argument does not matter: the verdict comes from the fields and boxes themselves, as the
  // valid result below shows.
  form.control->checkBoxes.push_back(box);
  form.control->CheckField("");
  EXPECT_EQ(form.events.back(), "invalid");
  box->set_isOn(true);
  form.control->CheckField("");
  EXPECT_EQ(form.events.back(), "valid");

  // Resetting empties the fields and clears the boxes, and the form is judged again, so the button
  // cannot stay enabled over an empty form.
  form.control->ResetField();
  EXPECT_EQ(form.fields[0]->text(), "");
  EXPECT_FALSE(box->isOn());
  EXPECT_EQ(form.events.back(), "invalid");
}

TEST_F(FormWidgetsTest, RepeatedFieldMustEqualTheFirstAndBeLongEnough) {
  struct Case {
    const char *first, *second, *result;
    bool firstTip, secondTip;
  };
  // The minimum is 6. Six characters in the second row satisfy it, so the form is invalid with no
  // hint at all; in the third row "sec" is both short and different, and the hint for length is
  // shown.
  const Case cases[] = {
      {"abc", "abc", "invalid", true, false},          // equal but short: the first hint
      {"secret1", "secret", "invalid", false, false},  // second long enough yet different
      {"secret1", "sec", "invalid", false, true},      // second too short
      {"secret1", "secret1", "valid", false, false},
  };
  for (const Case& c : cases) {
    // A new form for each row keeps hints and events of the previous row out of the result.
    Form form(2, 6, true);
    // The first field is filled silently, so the check runs once, on the second field's change,
    // when both texts are final.
    form.fields[0]->SetTextWithoutNotify(c.first);
    form.fields[1]->set_text(c.second);
    EXPECT_EQ(form.events.back(), c.result) << c.first << "/" << c.second;
    EXPECT_EQ(form.tips[0]->activeSelf(), c.firstTip) << c.first << "/" << c.second;
    EXPECT_EQ(form.tips[1]->activeSelf(), c.secondTip) << c.first << "/" << c.second;
  }
}

TEST_F(FormWidgetsTest, RepetitionWithOneFieldAndHintsWithoutTipAreNotCheckedButLogged) {
  // Two setup mistakes at once: repetition with a single field, and a hint without a tip object.
  // Both are logged, and the field is still checked by its length, where "ok" just reaches the
  // minimum of 2.
  Form single(1, 2, true, false);
  EXPECT_TRUE(Logged("A repeated field needs two inputs"));
  EXPECT_TRUE(Logged("shows a hint but has none"));
  single.fields[0]->set_text("ok");
  EXPECT_EQ(single.events.back(), "valid");
  single.fields[0]->set_text("");
  EXPECT_EQ(single.events.back(), "invalid");
}

TEST_F(FormWidgetsTest, AFieldWithoutInputIsAnErrorAndKeepsTheFormInvalid) {
  auto* root = GameObject::Create("Form");
  root->SetActive(false);
  root->AddComponent<Button>();
  auto* control = root->AddComponent<ButtonStateControll>();
  // An empty entry has a null input. Both waking and CheckField have to get past it, and the form
  // must count as invalid, not as having nothing to check.
  control->inputs.push_back(InputFetcher{});
  root->SetActive(true);
  EXPECT_TRUE(Logged("InputField not assigned!"));
  control->CheckField("");
  EXPECT_FALSE(control->state());
}

TEST_F(FormWidgetsTest, ValidatorOutlivedByItsFieldStaysSilent) {
  Form form(1, 1, false);
  // Only the validator component is destroyed; its field lives on and still raises change events.
  // A listener left on the field would call into the destroyed validator.
  Object::Destroy(form.control);
  tw.Step();
  // Cleared after the step, so that only events caused by the following change are counted.
  form.events.clear();
  form.fields[0]->set_text("x");
  EXPECT_TRUE(form.events.empty());
}

TEST_F(FormWidgetsTest, TwoStateButtonAppliesItsLooks) {
  auto* object = GameObject::Create("Btn");
  object->SetActive(false);
  auto* image = object->AddComponent<Image>();
  auto* button = object->AddComponent<Button>();
  auto* label = object->AddComponent<Text>();
  auto* look = object->AddComponent<ButtonStateExtantion>();
  look->text = label;
  // The hidden look gets a sprite but no colours, so the alpha of 128/255 and the label's red of
  // 27/255 checked below are the component's defaults.
  look->hide.imageSprite = MakeSprite("grey", 1, 1);
  look->normal.imageSprite = MakeSprite("bright", 1, 1);
  look->normal.imageColor = {1, 0, 0, 1};
  object->SetActive(true);

  look->ChangeState(false);
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(image->sprite->name, "grey");
  EXPECT_NEAR(image->color.a, 128.0f / 255.0f, 1e-6);
  EXPECT_NEAR(label->color.r, 27.0f / 255.0f, 1e-6);
  look->ChangeState(StateButtonType::Normal);
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(image->sprite->name, "bright");
  EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
  // The value 7 is outside the enum; it has to be ignored, leaving the state as it was.
  look->ChangeState(static_cast<StateButtonType>(7));
  EXPECT_EQ(look->state, StateButtonType::Normal);
}

TEST_F(FormWidgetsTest, MaskFillsElementsByCharacter) {
  auto* object = GameObject::Create("Card");
  auto* text = object->AddComponent<Text>();
  auto* mask = object->AddComponent<TextMask>();
  mask->mask = "+7 (\?\?\?) \?\?\?-\?\?-\?\?";  // escaped: no trigraphs
  struct Case {
    const char *input, *shown;
  };
  // The mask has 3 + 3 + 2 + 2 = 10 places. Short input leaves the rest as underscores, and of the
  // 14 digits in the third row the last four are dropped. In the last row each Cyrillic letter
  // takes two bytes but fills one place.
  const Case cases[] = {{"912", "+7 (912) ___-__-__"},
                        {"", "+7 (___) ___-__-__"},
                        {"91234567890123", "+7 (912) 345-67-89"},
                        {"Яё1", "+7 (Яё1) ___-__-__"}};
  for (const Case& c : cases) {
    mask->SetText(c.input);
    EXPECT_EQ(text->text, c.shown) << c.input;
  }
  // Here the place marker and the filler are themselves multi-byte characters, so the mask too
  // must be walked by character: "12" fills the first pair and the second pair becomes two dashes.
  mask->mask = "№ ··-··";
  mask->maskElement = "·";
  mask->defaultChar = "—";
  mask->SetText("12");
  EXPECT_EQ(text->text, "№ 12-——");
}

// Records only typed haptics, and reports haptics as active so that the stored switch alone
// decides whether anything plays.
class RecordingHaptics : public capture::IHaptics {
 public:
  std::vector<capture::HapticType> played;
  void Vibrate() override {}
  void PlayHaptic(capture::HapticType type) override { played.push_back(type); }
  void SetHapticsActive(bool) override {}
  bool hapticsActive() override { return true; }
};

TEST_F(FormWidgetsTest, VibrationFollowsTheStoredSwitchWhetherIntOrFloat) {
  RecordingHaptics haptics;
  capture::Haptics::Set(&haptics);
  auto* vibration = GameObject::Create("Btn")->AddComponent<ButtonVibration>();
  // Only the click may trigger, so a full press of down, up and click has to play exactly once,
  // not three times.
  vibration->VibrationTrigger = VibrationState::OnPointerClick;
  PointerEventData data;

  struct Case {
    const char* name;
    std::function<void()> store;
    bool plays;
  };
  // The switch may be stored as an int or a float, and both have to be read: int 0 and float 1
  // play, int -80 and float -1 do not. An absent key counts as on.
  const Case cases[] = {
      {"absent", [] { PlayerPrefs::DeleteKey("GameVibrationState"); }, true},
      {"int on", [] { PlayerPrefs::SetInt("GameVibrationState", 0); }, true},
      {"int off", [] { PlayerPrefs::SetInt("GameVibrationState", -80); }, false},
      {"float off", [] { PlayerPrefs::SetFloat("GameVibrationState", -1); }, false},
      {"float on", [] { PlayerPrefs::SetFloat("GameVibrationState", 1); }, true},
  };
  for (const Case& c : cases) {
    c.store();
    haptics.played.clear();
    vibration->OnPointerDown(data);
    vibration->OnPointerUp(data);
    vibration->OnPointerClick(data);
    EXPECT_EQ(haptics.played.size(), c.plays ? 1u : 0u) << c.name;
  }
  // The list is cleared for each row, so this reads the last row's effect; that row must be one
  // that plays, or back() would be called on an empty vector.
  EXPECT_EQ(haptics.played.back(), capture::HapticType::SoftImpact);
  capture::Haptics::Reset(&haptics);
}

class RecordingOpener : public links::IUrlOpener {
 public:
  std::vector<std::string> opened;
  void OpenURL(const std::string& url) override { opened.push_back(url); }
};

TEST_F(FormWidgetsTest, ATapOnALinkOpensItsAddressAndElsewhereNothing) {
  RecordingOpener opener;
  links::UrlOpener::Set(&opener);
  runtime::InputSource source(tw.world());
  auto* canvas = GameObject::Create("Canvas");
  canvas->layer = Canvas::UILayer;
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto* label = GameObject::Create("Label", canvas);
  auto* rect = label->AddComponent<RectTransform>();
  // Anchored at the top left corner, the label covers x from 100 to 900 and lies between 100 and
  // 200 pixels below the top edge.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
  rect->anchoredPosition = {100, -100};
  rect->sizeDelta = {800, 100};
  auto* text = label->AddComponent<Text>();
  text->fontSize = 40;  // characters 20 pixels wide
  text->text = "Read <link=\"https://example.org/rules\">rules</link>";
  label->AddComponent<OpenHyperlinks>()->textMessage = text;
  tw.Step();

  // Screen y counts from the bottom, so 1920 - 110 is 10 pixels below the label's top. A step
  // follows the press and the release, so that each is processed in its own frame.
  auto tap = [&](float x) {
    source.FingerDown(0, {x, 1920 - 110});
    tw.Step();
    source.FingerUp(0);
    tw.Step();
  };
  // The tags take no room on screen. At 20 pixels a character "Read " spans x from 100 to 200 and
  // "rules" from 200 to 300, so 140 misses the link and 220 hits it.
  tap(100 + 2 * 20);  // on "Read "
  EXPECT_TRUE(opener.opened.empty());
  tap(100 + 6 * 20);  // on "rules"
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.org/rules"});
  links::UrlOpener::Reset(&opener);
}

TEST_F(FormWidgetsTest, CanvasesSwitchedOffTwiceAllComeBack) {
  // The object is deactivated only after its canvas exists; an inactive object still has an
  // enabled canvas component, which the disabler has to find as well.
  auto makeCanvas = [](const char* name, int layer, bool active) {
    auto* object = GameObject::Create(name);
    object->layer = layer;
    object->AddComponent<RectTransform>();
    auto* canvas = object->AddComponent<Canvas>();
    object->SetActive(active);
    return canvas;
  };
  auto* shown = makeCanvas("Shown", Canvas::UILayer, true);
  auto* hidden = makeCanvas("Inactive", Canvas::UILayer, false);
  auto* world = makeCanvas("World", 0, true);
  auto* disabler = GameObject::Create("Disabler")->AddComponent<UIDisabler>();

  disabler->DisableAllCanvases();
  EXPECT_FALSE(shown->enabled());
  EXPECT_FALSE(hidden->enabled());
  EXPECT_TRUE(world->enabled());
  // Made between the two calls, so the second has one new canvas to switch off. The two already
  // off must neither be counted twice nor forgotten, which gives 3 remembered. The canvas on layer
  // 0 is not among them.
  auto* late = makeCanvas("Late", Canvas::UILayer, true);
  disabler->DisableAllCanvases();
  EXPECT_FALSE(late->enabled());
  EXPECT_EQ(disabler->rememberedCount(), 3u);

  // Restores each remembered canvas and empties the list, so a canvas that was on before the first
  // call comes back even after two calls to disable.
  disabler->EnableAllCanvases();
  EXPECT_TRUE(shown->enabled());
  EXPECT_TRUE(hidden->enabled());
  EXPECT_TRUE(late->enabled());
  EXPECT_EQ(disabler->rememberedCount(), 0u);
  disabler->EnableAllCanvases();  // nothing remembered: nothing happens
  EXPECT_TRUE(shown->enabled());
}

}  // namespace
