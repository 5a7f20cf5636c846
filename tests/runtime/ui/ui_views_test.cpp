/*
 * Tests popups and views from their JSON descriptions through showing, hiding, queueing and input.
 * Popups come from a database by name; views are scene components found by category and name, and
 * game events hide and show them as the navigation text says. The fixture loads the database and
 * writes popup notifications, view messages and game events into one trace, so tests can compare
 * the exact order across the three. Time moves in steps of 0.1 s, against animations of 0.2 s or
 * none.
 */
#include "platform/ui_views.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui_controls.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

// Labels may be a list of texts, one slot for each, or just a number of slots. A button hides its
// popup unless it says otherwise, which is why Ok has no hide entry and Go needs one.
constexpr const char* kPopups = R"({"popups": [
  {"name": "TwoText", "labels": ["Template title", "Template message"], "images": 1,
   "buttons": [{"name": "Ok", "text": "Ок"}, {"name": "Go", "text": "Дальше", "hide": false, "gameEvent": "GoMain"}],
   "autoHideDelay": 1, "showDuration": 0.2, "hideDuration": 0.2},
  {"name": "OneText", "labels": 1, "showDuration": 0, "hideDuration": 0}
]})";

constexpr const char* kNavigation = R"({"gameEvents": {
  "LoginSuccess": {"hide": ["Auth/Login"], "show": ["Main/Sunflower"]},
  "Back": {"hide": ["Main/Sunflower"]}
}})";

class UiViewsTest : public ::testing::Test {
 protected:
  UiViewsTest() {
    w.LoadEmptyScene();
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(kPopups));
    ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      // One line per notification: kind, popup name, then each label text in brackets, as in "show
      // TwoText [Title] [Message]". View lines read "show Main/Sunflower" and event lines "event
      // Back".
      std::string line = n.kind + " " + n.name;
      for (auto& t : n.texts) line += " [" + t + "]";
      trace.push_back(line);
    });
    ui::Views::Messages().Subscribe(
        [this](const ui::ViewMessage& m) { trace.push_back(m.kind + " " + m.category + "/" + m.name); });
    ui::GameEvents::Sent().Subscribe([this](const std::string& e) { trace.push_back("event " + e); });
  }

  ui::UIView* MakeView(const std::string& category, const std::string& name, bool active) {
    auto* go = GameObject::Create(name);
    // The object stays inactive until the view's fields are set, so that the view wakes with its
    // names and durations in place. A view made active this way is visible at once and leaves
    // nothing in the trace.
    go->SetActive(false);
    auto* v = go->AddComponent<ui::UIView>();
    v->viewCategory = category;
    v->viewName = name;
    v->showDuration = v->hideDuration = 0.2;
    go->SetActive(active);
    return v;
  }

  std::vector<std::string> trace;  // outlives the engine whose listeners write it
  testkit::TestWorld w{0.1};
};

TEST_F(UiViewsTest, DatabaseBuildsHiddenInstancesWithTemplateSlots) {
  EXPECT_EQ(ui::UIPopup::GetPopup("Nope"), nullptr);
  auto* p = ui::UIPopup::GetPopup("TwoText");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->labelCount(), 2);
  EXPECT_EQ(p->imageCount(), 1);
  EXPECT_EQ(p->labelTexts(), (std::vector<std::string>{"Template title", "Template message"}));
  EXPECT_DOUBLE_EQ(p->autoHideAfterShowDelay, 1);
  EXPECT_TRUE(p->isHidden());
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(p->gameObject()->parent(), ui::PopupCanvas());
  EXPECT_EQ(ui::UIPopup::GetPopup("OneText")->labelCount(), 1);

  // A malformed text keeps what was loaded.
  EXPECT_FALSE(ui::PopupDatabase::LoadJson(R"({"popups": [{"name": "Broken", "labels": 3}, {"labels": []}]})"));
  EXPECT_EQ(ui::PopupDatabase::Find("Broken"), nullptr);
  EXPECT_NE(ui::PopupDatabase::Find("TwoText"), nullptr);
}

// The database names pictures by content path: a packaged one is the popup's picture, kept in
// shape; one that is not packaged is a warning and keeps its place by name.
TEST_F(UiViewsTest, DatabasePicturesAreThePackagedSpritesTheyName) {
  auto packaged = MakeSprite("toy", 64, 32);
  Resources::RegisterSprite("sprites/toys/toy.png", packaged);
  ASSERT_TRUE(ui::PopupDatabase::LoadJson(R"({"popups": [
    {"name": "Pictures", "labels": 1, "images": ["sprites/toys/toy.png", "sprites/missing.png"]}]})"));
  std::vector<std::string> warnings;
  // The warning is expected from building the popup, not from loading the database, so the
  // listener is in place just around GetPopup.
  const int listener = Debug::AddListener([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Warning) warnings.push_back(text);
  });
  auto* p = ui::UIPopup::GetPopup("Pictures");
  Debug::RemoveListener(listener);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->imageCount(), 2);
  // Compares pointers: the popup must hold the registered sprite itself, not another one with the
  // same name.
  EXPECT_EQ(p->images[0]->sprite, packaged);
  EXPECT_TRUE(p->images[0]->preserveAspect);
  ASSERT_NE(p->images[1]->sprite, nullptr);
  EXPECT_EQ(p->images[1]->sprite->name, "sprites/missing.png");
  EXPECT_EQ(warnings, (std::vector<std::string>{"Popup 'Pictures': no picture sprites/missing.png"}));
}

// Fills its label as it wakes, as a popup's own components do before the show is reported.
class FillOnEnable : public Component {
 public:
  Handle<Text> label;
  void OnEnable() override {
    // The label is assigned after AddComponent has returned, so the handle can still be empty if
    // the component is enabled before that.
    if (label) label->text = "filled";
  }
};

TEST_F(UiViewsTest, APopupFromAContentTemplateKeepsItsComponentsAndSlots) {
  // The template builds the popup's parts itself and fills the label slot by hand. The popup's
  // name, hidden state, parent canvas and CanvasGroup are not set here, so the checks below expect
  // GetPopup to supply them.
  Resources::Register("Popups/Filled", [](GameObject& root) {
    auto* text = GameObject::Create("Title", &root)->AddComponent<Text>();
    auto* popup = root.AddComponent<ui::UIPopup>();
    popup->labels.emplace_back(text);
    root.AddComponent<FillOnEnable>()->label = Handle<Text>(text);
  });
  Resources::Register("Popups/Plain", [](GameObject&) {});
  // Loading succeeds although one template does not exist and another has no popup component. Both
  // faults show when the popup is asked for, as a null result.
  EXPECT_TRUE(ui::PopupDatabase::LoadJson(R"({"popups": [
    {"name": "Filled", "template": "Popups/Filled", "showDuration": 0, "hideDuration": 0},
    {"name": "NoTemplate", "template": "Popups/Missing"}, {"name": "NoPopup", "template": "Popups/Plain"}]})"));

  auto* p = ui::UIPopup::GetPopup("Filled");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->popupName, "Filled");
  EXPECT_TRUE(p->isHidden());
  EXPECT_EQ(p->gameObject()->parent(), ui::PopupCanvas());
  EXPECT_NE(p->gameObject()->GetComponent<CanvasGroup>(), nullptr);
  p->Show();
  w.Step(2);
  // The text is the one written in OnEnable, so the object must be activated before the
  // notification collects its labels.
  EXPECT_EQ(trace.front(), "show Filled [filled]");

  EXPECT_EQ(ui::UIPopup::GetPopup("NoTemplate"), nullptr);
  EXPECT_EQ(ui::UIPopup::GetPopup("NoPopup"), nullptr);
}

TEST_F(UiViewsTest, ShowAndHideTakeFramesAndTheHideActionRunsOnceWithTheObject) {
  auto* p = ui::UIPopup::GetPopup("TwoText");
  Handle<ui::UIPopup> h(p);
  // Kept for comparing addresses once the popup is gone. After the hide has finished, it must not
  // be dereferenced.
  GameObject* object = p->gameObject();
  std::vector<GameObject*> hidden;
  p->hideFinished.AddListener([&](GameObject* g) { hidden.push_back(g); });
  // The popup has two label slots, so the third text has nowhere to go and is missing from the
  // trace.
  p->SetLabelTexts({"Title", "Message", "dropped"});

  p->Show();
  EXPECT_TRUE(p->isShowing());
  EXPECT_TRUE(object->activeSelf());
  // One step is 0.1 s, half of the 0.2 s animation, so the popup is caught while still coming in.
  // The 0.3 s that follow take it past the end.
  w.Step();
  EXPECT_TRUE(p->isShowing()) << "0.2 s of animation";
  EXPECT_TRUE(object->GetComponent<CanvasGroup>()->interactable) << "a popup coming in takes taps";
  w.StepFor(0.3);
  EXPECT_TRUE(p->isVisible());
  EXPECT_FLOAT_EQ(object->GetComponent<CanvasGroup>()->alpha, 1);

  p->Hide();
  p->Hide();  // a second hide while hiding changes nothing
  w.Step();
  EXPECT_FALSE(object->GetComponent<CanvasGroup>()->interactable) << "nor one going away";
  w.StepFor(0.5);
  // One entry shows that the second Hide did not start the hiding over or report it twice.
  EXPECT_EQ(hidden, (std::vector<GameObject*>{object}));
  EXPECT_FALSE(h) << "destroyed after hiding";
  EXPECT_EQ(trace, (std::vector<std::string>{"show TwoText [Title] [Message]", "shown TwoText [Title] [Message]",
                                             "hide TwoText [Title] [Message]", "hidden TwoText [Title] [Message]"}));
}

TEST_F(UiViewsTest, QueueShowsOnePopupAtATimeAndDirectShowsDoNotWait) {
  auto* a = ui::UIPopup::GetPopup("OneText");
  auto* b = ui::UIPopup::GetPopup("OneText");
  auto* direct = ui::UIPopup::GetPopup("TwoText");
  Handle<ui::UIPopup> ha(a), hb(b);
  ui::PopupQueue::Add(a);
  ui::PopupQueue::Add(b);
  // Adding to an empty queue shows the popup straight away. The count covers those that wait, not
  // the current one: 1 here, and 0 once b has taken a's place.
  EXPECT_TRUE(a->isShowing());
  EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(ui::PopupQueue::count(), 1);

  direct->Show();  // not queued: shows while b waits
  w.Step(3);
  EXPECT_TRUE(direct->isVisible());
  EXPECT_TRUE(hb->isHidden());

  ha->Hide();
  w.Step(2);
  EXPECT_FALSE(ha);
  ASSERT_TRUE(hb);
  EXPECT_FALSE(hb->isHidden()) << "the next one shows once the current one has hidden";
  EXPECT_EQ(ui::PopupQueue::current(), hb.Get());
  EXPECT_EQ(ui::PopupQueue::count(), 0);
}

TEST_F(UiViewsTest, AQueuedPopupDestroyedWithoutHidingLetsTheNextOneShow) {
  auto* a = ui::UIPopup::GetPopup("OneText");
  auto* b = ui::UIPopup::GetPopup("OneText");
  ui::PopupQueue::Add(a);
  ui::PopupQueue::Add(b);
  // No Hide is called, so the queue gets no hide notice and must notice the loss of its current
  // popup by other means. Without that, b would wait for good.
  Object::Destroy(a->gameObject());
  w.Step();
  EXPECT_TRUE(b->isShowing() || b->isVisible());
}

TEST_F(UiViewsTest, AutoHideStartsWhenTheShowHasFinished) {
  auto* p = ui::UIPopup::GetPopup("TwoText");  // delay 1 s, animations 0.2 s
  Handle<ui::UIPopup> h(p);
  // The template gives the delay, but auto-hiding must still be switched on for the instance.
  p->autoHideAfterShow = true;
  p->Show();
  // The show ends at about 0.2 s, so hiding is due at about 1.2 s. The popup is still visible at
  // 1.1 s, halfway out at 1.3 s and gone by 1.7 s; a delay counted from the call to Show would
  // already be hiding it at the first check.
  w.StepFor(1.1);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->isVisible()) << "1 s counts from the end of the show";
  w.StepFor(0.2);
  EXPECT_TRUE(h && h->isHiding());
  w.StepFor(0.4);
  EXPECT_FALSE(h);
}

// The four flags set on a popup, then whether each of the four inputs should hide it. The
// "anywhere" flag covers taps on the overlay and the container too, but not the back key.
struct TapCase {
  const char* name;
  bool back, anywhere, overlay, container;
  bool hidesOnBack, hidesOnAnywhere, hidesOnOverlay, hidesOnContainer;
};

TEST_F(UiViewsTest, InputHidesTheTopmostPopupAsItsFlagsAllow) {
  const TapCase cases[] = {
      {"none", false, false, false, false, false, false, false, false},
      {"back", true, false, false, false, true, false, false, false},
      {"anywhere", false, true, false, false, false, true, true, true},
      {"overlay", false, false, true, false, false, false, true, false},
      {"container", false, false, false, true, false, false, false, true},
  };
  for (const auto& c : cases) {
    for (int input = 0; input < 4; ++input) {
      // Every pair of case and input gets a fresh popup, 20 in all, since an input may have hidden
      // the one before.
      auto* p = ui::UIPopup::GetPopup("OneText");
      p->hideOnBackButton = c.back;
      p->hideOnClickAnywhere = c.anywhere;
      p->hideOnClickOverlay = c.overlay;
      p->hideOnClickContainer = c.container;
      p->Show();
      w.Step(2);
      ASSERT_TRUE(p->isVisible());
      bool taken = input == 0   ? ui::Input::BackButton()
                   : input == 1 ? ui::Input::TapAnywhere()
                   : input == 2 ? ui::Input::TapOverlay()
                                : ui::Input::TapContainer();
      // A popup in front takes the input even when none of its flags lets that input hide it, so
      // nothing behind it receives the tap.
      EXPECT_TRUE(taken);
      const bool expected = input == 0   ? c.hidesOnBack
                            : input == 1 ? c.hidesOnAnywhere
                            : input == 2 ? c.hidesOnOverlay
                                         : c.hidesOnContainer;
      EXPECT_EQ(!p->isVisible(), expected) << c.name << " input " << input;
      // Clears away a popup that the input left open; otherwise it would still be there in the
      // next round. No frame has passed since the input, so the pointer still stands even if the
      // popup has hidden.
      p->Hide(true);
      w.Step();
    }
  }
  // With no popup left, a tap is not taken.
  EXPECT_EQ(ui::Input::topmostPopup(), nullptr);
  EXPECT_FALSE(ui::Input::TapAnywhere());
}

TEST_F(UiViewsTest, PopupButtonsHideAndSendTheirGameEvents) {
  auto* p = ui::UIPopup::GetPopup("TwoText");
  p->Show(true);
  ASSERT_TRUE(p->isVisible());
  // Go sends its event and leaves the popup open. Ok is clicked second because it starts the hide,
  // whose notification must then be the last line of the trace.
  p->gameObject()->Find("Container/Buttons/Go")->GetComponent<Button>()->Click();
  EXPECT_TRUE(p->isVisible());
  p->gameObject()->Find("Container/Buttons/Ok")->GetComponent<Button>()->Click();
  EXPECT_TRUE(p->isHiding());
  EXPECT_EQ(trace.back(), "hide TwoText [Template title] [Template message]");
  EXPECT_NE(std::find(trace.begin(), trace.end(), "event GoMain"), trace.end());
}

TEST_F(UiViewsTest, GameEventsFollowNavigationAndViewsReportTheirMessages) {
  ASSERT_TRUE(ui::GameEvents::LoadNavigationJson(kNavigation));
  auto* login = MakeView("Auth", "Login", true);
  auto* main = MakeView("Main", "Sunflower", false);
  EXPECT_TRUE(login->isVisible());
  EXPECT_TRUE(main->isHidden());

  // The reaction starts the hide before the show, and both animations run side by side for 0.2 s.
  // That gives the order of the trace: both starts, then both ends.
  ui::GameEvents::Send("LoginSuccess");
  EXPECT_TRUE(main->gameObject()->activeSelf()) << "a show activates the view at once";
  w.StepFor(0.3);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(login->isHidden());
  EXPECT_FALSE(login->gameObject()->activeSelf());
  EXPECT_EQ(trace, (std::vector<std::string>{"event LoginSuccess", "hide Auth/Login", "show Main/Sunflower",
                                             "hidden Auth/Login", "shown Main/Sunflower"}));

  // Without a popup in front, the back key is the game event "Back".
  trace.clear();
  // The result is false because no popup took the key, yet the event is still sent and hides the
  // view through the navigation entry of the same name.
  EXPECT_FALSE(ui::Input::BackButton());
  w.StepFor(0.3);
  EXPECT_TRUE(main->isHidden());
  EXPECT_EQ(trace.front(), "event Back");

  // A popup in front takes the back key.
  auto* p = ui::UIPopup::GetPopup("OneText");
  p->Show(true);
  // The view is brought back so that it could be hidden again. If the key were also sent on as the
  // event, its reaction would hide the view and the last check would fail.
  main->Show(true);
  EXPECT_TRUE(ui::Input::BackButton());
  EXPECT_TRUE(main->isVisible());
}

TEST_F(UiViewsTest, StartHiddenViewsAreFoundAndShownByName) {
  auto* go = GameObject::Create("Root");
  go->SetActive(false);
  auto* v = go->AddComponent<ui::UIView>();
  v->viewCategory = "Main";
  v->viewName = "Onboarding";
  v->startHidden = true;
  go->SetActive(true);
  // The view turns its object off again while being activated. This is its starting state, not a
  // hide, so nothing is reported.
  EXPECT_FALSE(go->activeSelf());
  EXPECT_TRUE(v->isHidden());
  EXPECT_TRUE(trace.empty());
  ASSERT_EQ(ui::Views::Find("Main", "Onboarding").size(), 1u);
  // An instant show passes through both stages within the call, so show and shown are in the trace
  // without a single step.
  ui::Views::Show("Main", "Onboarding", true);
  EXPECT_TRUE(v->isVisible());
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(trace, (std::vector<std::string>{"show Main/Onboarding", "shown Main/Onboarding"}));
}

// Views are found as the scenes stand at each call: made, renamed, reordered or destroyed
// since the last call, and in scene order when several share a name.
TEST_F(UiViewsTest, FindSeesEveryChangeSinceTheLastCall) {
  // Gives the names of the objects, not the view names. Both views answer to Menu, and only the
  // object names tell them apart.
  auto names = [](const std::vector<ui::UIView*>& views) {
    std::vector<std::string> out;
    for (auto* v : views) out.push_back(v->gameObject()->name());
    return out;
  };
  auto* first = MakeView("Main", "Menu", true);
  EXPECT_EQ(names(ui::Views::Find("Main", "Menu")), (std::vector<std::string>{"Menu"}));
  EXPECT_TRUE(ui::Views::Find("Main", "Other").empty());

  // A second one under an inactive parent, made after the last call.
  auto* parent = GameObject::Create("Parent");
  parent->SetActive(false);
  auto* second = MakeView("Main", "Menu", true);
  // Just the object is renamed; the view is still Main/Menu. It must be found although its parent
  // is inactive.
  second->gameObject()->set_name("Second");
  second->gameObject()->SetParent(parent);
  EXPECT_EQ(names(ui::Views::Find("Main", "Menu")), (std::vector<std::string>{"Menu", "Second"}));
  // The parent was made after the first view, so its child came second. As first sibling it moves
  // ahead of that view, and the result must follow the scene order, not the order of creation.
  parent->SetAsFirstSibling();
  EXPECT_EQ(names(ui::Views::Find("Main", "Menu")), (std::vector<std::string>{"Second", "Menu"}));

  // A renamed view answers to its new name at once.
  first->viewName = "Other";
  EXPECT_EQ(names(ui::Views::Find("Main", "Other")), (std::vector<std::string>{"Menu"}));
  EXPECT_EQ(names(ui::Views::Find("Main", "Menu")), (std::vector<std::string>{"Second"}));

  // Destroyed at the end of the frame: gone from then on.
  Object::Destroy(parent);
  w.Step();
  EXPECT_TRUE(ui::Views::Find("Main", "Menu").empty());
  EXPECT_EQ(ui::Views::Find("Main", "Other").size(), 1u);

  // An unloaded scene takes its views along.
  w.LoadEmptyScene("Next");
  w.Step();
  EXPECT_TRUE(ui::Views::Find("Main", "Other").empty());
}

// A new engine starts with no database and no navigation.
TEST(UiContent, FolderLoadsBothFilesIntoAFreshEngine) {
  // Uses its own world instead of the fixture, which loads the popup database in its constructor
  // and would spoil the empty start checked here.
  testkit::TestWorld w;
  EXPECT_EQ(ui::PopupDatabase::Find("OneText"), nullptr);
  EXPECT_EQ(ui::GameEvents::FindReaction("LoginSuccess"), nullptr);
  auto dir = w.dataDir() / "content";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the folder is read.
  std::ofstream(dir / "popups.json") << kPopups;
  std::ofstream(dir / "navigation.json") << kNavigation;
  EXPECT_TRUE(ui::LoadContentFolder(dir.string()));
  EXPECT_NE(ui::PopupDatabase::Find("OneText"), nullptr);
  ASSERT_NE(ui::GameEvents::FindReaction("LoginSuccess"), nullptr);
  EXPECT_EQ(ui::GameEvents::FindReaction("LoginSuccess")->show, (std::vector<std::string>{"Main/Sunflower"}));
  std::ofstream(dir / "navigation.json") << "{broken";
  // The popup file is still good; one broken file is enough to make the load of the folder report
  // failure.
  EXPECT_FALSE(ui::LoadContentFolder(dir.string()));
}

}  // namespace
