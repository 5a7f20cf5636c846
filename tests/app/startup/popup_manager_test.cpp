/*
 * Shows popups through PopupManager against a small JSON database and a world whose time moves
 * only when a test steps it. Popup notifications and log lines are collected by the fixture, and
 * tests compare those records with what they asked for. A request passes through the shared queue,
 * where one popup is on display and later ones wait, unless NotAddToQueue lets it show at once.
 * ShowPopup also writes a Close action into the caller's arguments, so Close may be called only
 * after a successful show. The last two tests drive PopupRepeater and PopuLoaderHelper, which show
 * popups on their own account.
 */
#include "app/shared/popup_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/popu_loader_helper.h"
#include "app/startup/popup_repeater.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui_controls.h"
#include "platform/ui_views.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using TesmarGroup::Popup::PopupEventArgs;
using TesmarGroup::Popup::PopupManager;

namespace {

// The templates differ in label count (two, one, three), which is what the text rules depend on.
// Show and hide take 0.1 s each, so a StepFor(0.3) after a show or a close is enough to finish it.
constexpr const char* kPopups = R"({"popups": [
  {"name": "TextOkeyPopup", "labels": ["T0", "M0"], "autoHideDelay": 2.5, "showDuration": 0.1, "hideDuration": 0.1},
  {"name": "OneLabel", "labels": ["M0"], "images": ["sprites/default.png"], "autoHideDelay": 1, "showDuration": 0.1, "hideDuration": 0.1},
  {"name": "ThreeLabels", "labels": ["A", "B", "C"], "showDuration": 0.1, "hideDuration": 0.1}
]})";

// The constructor loads the scene and the popup database before subscribing, so the records start
// empty for the test body.
class PopupManagerTest : public ::testing::Test {
 protected:
  PopupManagerTest() {
    w.LoadEmptyScene();
    // OneLabel's image refers to this path, and the test without an icon recognises the template's
    // picture by the name "default".
    Resources::RegisterSprite("sprites/default.png", MakeSprite("default", 64, 64));
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(kPopups));
    // Texts are taken at the moment of the show. The trace keeps shows and finished hides and
    // drops other kinds, so expected sequences stay short.
    ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      if (n.kind == ui::kShow) shown.push_back(n.texts);
      if (n.kind == ui::kShow || n.kind == ui::kHidden) trace.push_back(n.kind + " " + n.name);
    });
    Debug::AddListener([this](LogLevel, const std::string& text) { log.push_back(text); });
  }

  // The back button counts as a hide option, so popups built here neither hide by themselves nor
  // write the auto-hide line to the log.
  static PopupEventArgs Args(std::string name, std::string title, std::string message) {
    PopupEventArgs a;
    a.PopupName = std::move(name);
    a.Title = std::move(title);
    a.Message = std::move(message);
    a.HideOnBackButton = true;
    return a;
  }

  // The records outlive the engine whose listeners write them.
  std::vector<std::vector<std::string>> shown;
  std::vector<std::string> trace;
  std::vector<std::string> log;
  testkit::TestWorld w{0.1};
};

// A single label takes a non-empty message and ignores the title. Two labels are filled only when
// both texts are present, so "Title" with an empty message leaves T0 and M0. Three labels keep the
// template's texts whatever is given.
TEST_F(PopupManagerTest, TextsGoIntoLabelsOnlyWhenTheirCountMatches) {
  struct Case {
    const char* popup;
    const char* title;
    const char* message;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"OneLabel", "", "Message", {"Message"}},
      {"OneLabel", "Title", "Message", {"Message"}},
      {"OneLabel", "Title", "", {"M0"}},
      {"TextOkeyPopup", "Title", "Message", {"Title", "Message"}},
      {"TextOkeyPopup", "Title", "", {"T0", "M0"}},
      {"TextOkeyPopup", "", "Message", {"T0", "M0"}},
      {"ThreeLabels", "Title", "Message", {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    auto args = Args(c.popup, c.title, c.message);
    // Bypassing the queue makes the popup show inside the call, so the last record belongs to this
    // case although no time passes in the loop.
    args.NotAddToQueue = true;
    PopupManager::ShowPopup(args);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.labels) << c.popup << " '" << c.title << "' '" << c.message << "'";
    args.Close();
  }
}

// The first popup stays on display during the second half, which is why the plain one must bypass
// the queue and is read as the topmost popup instead of the queue's current one.
TEST_F(PopupManagerTest, IconFillsTheOnlyImageSlotAndFlagsAreCopied) {
  auto args = Args("OneLabel", "", "Текст");
  args.Icon = MakeSprite("toy", 64, 64);
  args.HideOnClickOverlay = true;
  PopupManager::ShowPopup(args);
  ui::UIPopup* p = ui::PopupQueue::current();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->images[0]->sprite, args.Icon);
  EXPECT_TRUE(p->hideOnBackButton);
  EXPECT_TRUE(p->hideOnClickOverlay);
  EXPECT_FALSE(p->hideOnClickAnywhere);
  EXPECT_FALSE(p->hideOnClickContainer);
  EXPECT_FALSE(p->autoHideAfterShow);

  auto plain = Args("OneLabel", "", "");
  plain.NotAddToQueue = true;
  PopupManager::ShowPopup(plain);
  EXPECT_EQ(ui::Input::topmostPopup()->images[0]->sprite->name, "default") << "no icon: the template's picture";
}

TEST_F(PopupManagerTest, UnknownNameHasNoEffect) {
  auto args = Args("Missing", "T", "M");
  int hides = 0;
  args.OnHide = [&](GameObject*) { ++hides; };
  PopupManager::ShowPopup(args);
  // Close stays empty when no popup was made, and calling an empty std::function would throw.
  EXPECT_FALSE(static_cast<bool>(args.Close));
  w.StepFor(5);
  EXPECT_EQ(hides, 0);
  EXPECT_TRUE(trace.empty());
}

TEST_F(PopupManagerTest, WithoutAnyHideOptionThePopupHidesByItselfAndSaysSo) {
  PopupEventArgs args;
  args.PopupName = "TextOkeyPopup";
  std::vector<GameObject*> hidden;
  args.OnHide = [&](GameObject* g) { hidden.push_back(g); };
  PopupManager::ShowPopup(args);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "Popup 'TextOkeyPopup' is set to auto-hide in 2.5 seconds because you did not enable any hide option");
  // The hide ends after about 0.1 + 2.5 + 0.1 = 2.7 s: at 2.5 s nothing has been reported, at 3.0
  // s the action has run once.
  w.StepFor(2.5);
  EXPECT_TRUE(hidden.empty()) << "the delay counts from the end of the show";
  w.StepFor(0.5);
  EXPECT_EQ(hidden.size(), 1u);
  EXPECT_NE(hidden[0], nullptr);

  // NoHide, or any hide flag, keeps it up without a log line.
  log.clear();
  // Variant 0 sets NoHide, variant 1 a click flag. Four seconds is well past the 2.7 s an
  // automatic hide would need.
  for (int variant = 0; variant < 2; ++variant) {
    PopupEventArgs kept;
    kept.PopupName = "TextOkeyPopup";
    kept.NoHide = variant == 0;
    kept.HideOnClickContainer = variant == 1;
    kept.NotAddToQueue = true;
    PopupManager::ShowPopup(kept);
    w.StepFor(4);
    EXPECT_TRUE(ui::Input::topmostPopup() && ui::Input::topmostPopup()->isVisible()) << variant;
    kept.Close();
    w.StepFor(0.3);
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(PopupManagerTest, NotAddToQueueShowsAtOnceWhileAnotherWaits) {
  auto first = Args("TextOkeyPopup", "1", "first");
  auto waiting = Args("TextOkeyPopup", "2", "waiting");
  auto urgent = Args("OneLabel", "", "urgent");
  urgent.NotAddToQueue = true;
  PopupManager::ShowPopup(first);
  PopupManager::ShowPopup(waiting);
  // The count covers waiting popups and leaves out the one on display.
  ASSERT_EQ(ui::PopupQueue::count(), 1);
  PopupManager::ShowPopup(urgent);
  w.StepFor(0.3);
  EXPECT_EQ(trace, (std::vector<std::string>{"show TextOkeyPopup", "show OneLabel"}));
  EXPECT_EQ(ui::PopupQueue::count(), 1) << "still waiting";

  // Closing the displayed popup frees the queue for the waiting one, even though the urgent popup
  // is still up.
  first.Close();
  w.StepFor(0.3);
  EXPECT_EQ(trace.back(), "show TextOkeyPopup");
  EXPECT_EQ(shown.back(), (std::vector<std::string>{"2", "waiting"}));
}

TEST_F(PopupManagerTest, CloseHidesOnceAndOnHideRunsOnce) {
  auto args = Args("TextOkeyPopup", "Ошибка", "Неудалось обновить данные");
  int hides = 0;
  args.OnHide = [&](GameObject* g) {
    ++hides;
    EXPECT_EQ(g->name(), "TextOkeyPopup");
  };
  int earlierClose = 0;
  // Set before the show, because ShowPopup extends the action it finds here. All three later calls
  // therefore reach this counter, while the popup hides once.
  args.Close = [&] { ++earlierClose; };
  PopupManager::ShowPopup(args);
  w.StepFor(0.3);
  args.Close();
  args.Close();
  w.StepFor(0.5);
  args.Close();  // after the popup is gone
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(earlierClose, 3) << "Close keeps what it held and gains the hide";
  EXPECT_EQ(ui::Input::BackButton(), false);
}

// A waiting popup has never been shown, yet closing it must still report its hide, and its turn
// must not come when the first one leaves.
TEST_F(PopupManagerTest, ClosingAPopupThatStillWaitsTakesItOutOfTheQueue) {
  auto first = Args("TextOkeyPopup", "Ошибка", "Неудалось обновить данные");
  first.NoHide = true;
  auto waiting = Args("TextOkeyPopup", "Оповещение", "Письмо уже отправлено, попробуй позже");
  waiting.NoHide = true;
  int waitingHides = 0;
  waiting.OnHide = [&](GameObject*) { ++waitingHides; };
  PopupManager::ShowPopup(first);
  PopupManager::ShowPopup(waiting);
  w.StepFor(0.3);
  waiting.Close();  // closed before its turn
  EXPECT_EQ(waitingHides, 1) << "its hide action runs once, at the close";
  first.Close();
  w.StepFor(1.0);
  EXPECT_EQ(waitingHides, 1);
  EXPECT_EQ(ui::Popups::visible().size(), 0u) << "the closed popup never shows later";
  EXPECT_EQ(ui::PopupQueue::count(), 0);
}

// The same popupData serves each show, so its close handlers add up: the hides report 1, 2 and 3
// closes, six in total.
TEST_F(PopupManagerTest, RepeaterReportsEveryEarlierShowAtTheNthHide) {
  auto* go = GameObject::Create("Repeater");
  auto* repeater = go->AddComponent<TesmarGroup::Popup::PopupRepeater>();
  repeater->popupData = Args("OneLabel", "", "again");
  int closes = 0;
  repeater->onPopupClose.AddListener([&] { ++closes; });
  std::vector<int> perHide;
  for (int n = 1; n <= 3; ++n) {
    const int before = closes;
    repeater->ShowPopup();
    w.StepFor(0.3);
    // True means a popup took the back button; that press is what starts the hide here.
    EXPECT_TRUE(ui::Input::BackButton());
    w.StepFor(0.3);
    perHide.push_back(closes - before);
  }
  EXPECT_EQ(perHide, (std::vector<int>{1, 2, 3}));
}

TEST_F(PopupManagerTest, LoaderHelperFollowsTheSharedStateUntilDestroyed) {
  auto* loader = ui::UIPopup::GetPopup("OneLabel");
  // The loader is shown and hidden through one pointer, so it has to survive its hide.
  loader->destroyAfterHide = false;
  auto* go = GameObject::Create("Loader");
  // Kept inactive until the fields are set, so that enabling finds the loader already assigned.
  go->SetActive(false);
  auto* helper = go->AddComponent<PopuLoaderHelper>();
  helper->isPopup = true;
  helper->popupLoader = loader;
  go->SetActive(true);
  go->SetActive(false);  // disabling keeps the subscription
  go->SetActive(true);   // and enabling adds one more
  EXPECT_EQ(PopuLoaderHelper::UpdateState().subscriberCount(), 2);

  helper->ShowLoaderPopup();
  EXPECT_TRUE(PopuLoaderHelper::State());
  EXPECT_TRUE(loader->isShowing());
  w.StepFor(0.3);
  helper->HideLoaderPopup();
  EXPECT_FALSE(PopuLoaderHelper::State());
  EXPECT_TRUE(loader->isHiding());
  w.StepFor(0.3);
  // Two subscriptions are live, yet one show and one hide leave one log line each.
  EXPECT_EQ(log, (std::vector<std::string>{"SHOW", "HIDE"}));

  Object::Destroy(go);
  // Destruction takes effect during the step, and it must drop both subscriptions before the state
  // changes again.
  w.Step();
  PopuLoaderHelper::SetState(true);
  EXPECT_TRUE(loader->isHidden()) << "a destroyed helper no longer reacts";
  EXPECT_EQ(PopuLoaderHelper::UpdateState().subscriberCount(), 0);
}

}  // namespace
