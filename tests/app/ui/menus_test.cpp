/*
 * Drives the menu widgets through a stepped world and checks their visible state: collapsible
 * sections alone and in a group, a tweened section, a bottom menu and a swipeable list item.
 * Section builds the plain sections, while the fixture records sent event names and log lines for
 * the tests to compare. State changes are requested first and then given frames to finish, so most
 * checks come after a run of steps. Checks made without a step in between pin what has to happen
 * at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/ui/bottom_menu.h"
#include "app/ui/dropdown.h"
#include "app/ui/swipe_element.h"
#include "app/ui/tweened_dropdown.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/ui_views.h"
#include "runtime/devices/tween_engine.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class MenusTest : public ::testing::Test {
 protected:
  MenusTest() {
    tw.LoadEmptyScene();
    // Both listeners capture this fixture and write to its vectors, so the ids are kept and the
    // destructor removes the listeners before those vectors go.
    _events = ui::GameEvents::Sent().Subscribe([this](const std::string& name) { events.push_back(name); });
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  ~MenusTest() override {
    ui::GameEvents::Sent().Unsubscribe(_events);
    Debug::RemoveListener(_log);
  }

  // A section with a header of 50 and a content of 200, collapsed by its start hook.
  NewDropdownMenuElement* Section(GameObject* group, const char* name) {
    // A null group gives a section that stands alone, with no parent to coordinate it.
    auto* object = GameObject::Create(name, group);
    object->AddComponent<RectTransform>()->sizeDelta = {300, 50};
    auto* section = object->AddComponent<NewDropdownMenuElement>();
    auto* header = GameObject::Create("Header", object)->AddComponent<RectTransform>();
    header->sizeDelta = {300, 50};
    auto* content = GameObject::Create("Content", object)->AddComponent<RectTransform>();
    content->sizeDelta = {300, 200};
    // These are assigned before the first step because the start hook that collapses the section
    // runs there.
    section->buttonArea = header;
    section->dropdownContent = content;
    return section;
  }

  // Frames last 0.05 s, so a Step(10) gives an animation half a second to finish.
  testkit::TestWorld tw{0.05};
  std::vector<std::string> events, lines;
  int _events = 0, _log = 0;
};

TEST_F(MenusTest, SingleGroupKeepsOneSectionOpen) {
  auto* groupObject = GameObject::Create("Group");
  auto* group = groupObject->AddComponent<DropdownMenuParent>();
  auto* a = Section(groupObject, "A");
  auto* b = Section(groupObject, "B");
  tw.Step();
  EXPECT_FLOAT_EQ(a->height(), 50);

  a->TryChangeState();
  tw.Step(10);
  EXPECT_TRUE(a->IsShowed());
  EXPECT_FLOAT_EQ(a->height(), 250);

  // Opening b makes the group close a, so a returns to its header height of 50 while b becomes the
  // opened element.
  b->TryChangeState();
  tw.Step(10);
  EXPECT_FALSE(a->IsShowed());
  EXPECT_TRUE(b->IsShowed());
  EXPECT_FLOAT_EQ(a->height(), 50);
  EXPECT_EQ(group->openedElement(), b);

  b->TryChangeState();
  tw.Step(10);
  EXPECT_FALSE(b->IsShowed());
  EXPECT_EQ(group->openedElement(), nullptr);
}

TEST_F(MenusTest, ARequestIgnoredByAnAnimatingSectionLeavesOnlyOneOpen) {
  auto* groupObject = GameObject::Create("Group");
  auto* group = groupObject->AddComponent<DropdownMenuParent>();
  auto* a = Section(groupObject, "A");
  auto* b = Section(groupObject, "B");
  tw.Step();
  a->TryChangeState();
  // A single frame leaves the opening of a unfinished, which is the state this test needs; the
  // ASSERT stops it if the animation is already over.
  tw.Step();
  ASSERT_TRUE(a->animating());
  b->TryChangeState();  // A cannot close while it opens
  tw.Step(10);
  EXPECT_TRUE(a->IsShowed());
  EXPECT_FALSE(b->IsShowed());
  EXPECT_EQ(group->openedElement(), a);

  group->SetAllowMultipleOpening(true);
  tw.Step(10);
  // This call toggles a, so a can end up open only if the change of mode closed it first. The ten
  // frames before it let that closing finish, since an animating section ignores requests.
  a->TryChangeState();
  b->TryChangeState();
  tw.Step(10);
  EXPECT_TRUE(a->IsShowed());
  EXPECT_TRUE(b->IsShowed());
  EXPECT_EQ(group->openedElements().size(), 2u);
}

TEST_F(MenusTest, ASectionFollowsItsContentsSizeAndReportsProgress) {
  auto* section = Section(nullptr, "Alone");
  std::vector<float> progress;
  section->OnProgressorChange.AddListener([&](float p) { progress.push_back(p); });
  tw.Step();
  section->TryChangeState();
  tw.Step(10);
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back(), 1);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The open section picks up the new size without another request: 50 of header plus 120 of
  // content make 170 a frame later.
  section->dropdownContent->sizeDelta = {300, 120};
  tw.Step();
  EXPECT_FLOAT_EQ(section->height(), 170);
}

TEST_F(MenusTest, ATweenedSectionOpensThenFadesAndClosesTheOtherWayRound) {
  runtime::TweenEngine tweens(tw.world());
  // The tweens of the section run on this local engine, which is installed globally and has to be
  // taken out again before the test returns.
  tween::Tweening::Set(&tweens);
  // Under a screen canvas, so that the content's own canvas is a nested one.
  auto* screen = GameObject::Create("Canvas");
  screen->AddComponent<RectTransform>();
  screen->AddComponent<Canvas>();
  auto* object = GameObject::Create("Tweened", screen);
  object->AddComponent<RectTransform>()->sizeDelta = {300, 50};
  auto* section = object->AddComponent<DropdownMenuElement>();
  section->duration = 0.2f;
  auto* header = GameObject::Create("Header", object)->AddComponent<RectTransform>();
  header->sizeDelta = {300, 50};
  auto* content = GameObject::Create("Content", object)->AddComponent<RectTransform>();
  content->sizeDelta = {300, 200};
  section->buttonArea = header;
  section->dropdownContent = content;
  std::vector<float> progress;
  section->OnProgressorChange.AddListener([&](float p) { progress.push_back(p); });
  tw.Step();
  EXPECT_FALSE(section->IsShowed());
  // The start hook reports the collapsed state exactly once, as a progress of 0.
  EXPECT_EQ(progress, std::vector<float>{0});

  section->TryChangeState();
  EXPECT_TRUE(section->IsShowed());  // the content's canvas comes on at once
  tw.Step(12);
  EXPECT_FLOAT_EQ(section->height(), 250);
  EXPECT_FLOAT_EQ(content->GetComponent<CanvasGroup>()->alpha, 1);
  EXPECT_NEAR(progress.back(), 1, 1e-4);

  // Closing fades the content before the section is hidden, so IsShowed stays true for the first
  // two frames and turns false only later.
  section->TryChangeState();
  tw.Step(2);
  EXPECT_TRUE(section->IsShowed());  // fading out
  tw.Step(12);
  EXPECT_FALSE(section->IsShowed());
  EXPECT_FLOAT_EQ(section->height(), 50);
  EXPECT_NEAR(progress.back(), 0, 1e-4);
  // An ASSERT that failed above would return early and skip this line, so the checks in this test
  // are all EXPECT.
  tween::Tweening::Reset(&tweens);
}

TEST_F(MenusTest, BottomMenuSendsItsEventOnceAndFollowsTheShownView) {
  auto* menu = GameObject::Create("BottomMenu");
  auto* controller = menu->AddComponent<BottomMenuController>();
  auto* tale = GameObject::Create("Tale", menu)->AddComponent<BottomMenuButton>();
  tale->listeners.push_back({"General", "TaleCollection"});
  std::vector<std::string> looks;
  tale->OnSelectState.AddListener([&] { looks.push_back("on"); });
  tale->OnUnselectState.AddListener([&] { looks.push_back("off"); });

  controller->ChangeView(BottomButton::Tale);
  EXPECT_EQ(events, std::vector<std::string>{"Menu_Tale"});
  // Choosing the current view again sends no event and leaves only a log line.
  controller->ChangeView(BottomButton::Tale);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(lines.back(), "Again view");

  auto message = [](const char* name, std::string_view kind) {
    ui::Views::Messages().Invoke(ui::ViewMessage{"General", name, std::string(kind), nullptr});
  };
  // A shown message moves the state without sending an event: Menu_Main is absent between
  // Menu_Tale and Menu_Toy in the list below. Profile, in turn, leaves the state where it was.
  message("Main", ui::kShown);
  EXPECT_EQ(controller->currentState(), BottomButton::Main);
  message("Profile", ui::kShown);
  EXPECT_EQ(controller->currentState(), BottomButton::Main);
  controller->ChangeView(BottomButton::Toys);
  controller->ChangeView(BottomButton::Entertainment);
  controller->ChangeView(BottomButton::Missions);
  controller->ChangeView(BottomButton::Main);
  EXPECT_EQ(events, (std::vector<std::string>{"Menu_Tale", "Menu_Toy", "Menu_Game", "Menu_Mission", "Menu_Main"}));

  // The button lights up when its own view is about to show and goes dark when another one is. The
  // hidden message adds no third entry.
  looks.clear();
  message("TaleCollection", ui::kShow);
  message("Main", ui::kShow);
  message("TaleCollection", ui::kHidden);  // leaving it lights nothing
  EXPECT_EQ(looks, (std::vector<std::string>{"on", "off"}));

  menu->SetActive(false);
  // With the menu inactive the button no longer reacts, so the count stays at 2.
  message("TaleCollection", ui::kShow);
  EXPECT_EQ(looks.size(), 2u);
}

TEST_F(MenusTest, OnlyASwipeInItsDirectionMovesTheElementOthersScroll) {
  auto* list = GameObject::Create("List");
  list->AddComponent<RectTransform>();
  auto* scroll = list->AddComponent<ScrollRect>();
  auto* item = GameObject::Create("Item", list);
  item->AddComponent<RectTransform>();
  auto* swipe = item->AddComponent<SwipeElement>();
  swipe->scroll = scroll;
  int swiped = 0;
  swipe->OnSwiped.AddListener([&] { ++swiped; });

  // The position is moved before each OnDrag, so it already includes that step's delta, as the
  // element would see it during a real drag. No begin call is made; the element has to recognise
  // the gesture from its drags.
  auto gesture = [&](Vector2 step, int steps) {
    PointerEventData data;
    data.position = {100, 500};
    for (int i = 0; i < steps; ++i) {
      data.delta = step;
      data.position = {data.position.x + step.x, data.position.y + step.y};
      swipe->OnDrag(data);
    }
    swipe->OnEndDrag(data);
  };
  const float off = 30 * 3.14159265f / 180;
  // The path is 500 long, as far as the accepted swipe below goes to the right, so distance alone
  // does not make a swipe.
  gesture({50 * std::cos(off), 50 * std::sin(off)}, 10);  // 30 degrees off: a scroll
  EXPECT_EQ(swiped, 0);
  EXPECT_EQ(item->localPosition, (Vector3{}));
  EXPECT_FALSE(scroll->isDragging());

  gesture({50, 0}, 6);  // 300 to the right: too short
  EXPECT_EQ(swiped, 0);
  // The sideways drift of 5 per step is tolerated, and after the swipe is reported the element is
  // back at its starting position.
  gesture({50, 5}, 10);  // about 6 degrees, 500 to the right
  EXPECT_EQ(swiped, 1);
  EXPECT_EQ(item->localPosition, (Vector3{}));
}

}  // namespace
