/*
 * Drives the loading screen manager through a simulated world and checks when a look appears,
 * which one it is, what its bar shows and when it leaves. The fixture registers a canvas and two
 * looks, loads an empty scene, then records change events in trace and log texts in lines. Tests
 * add tasks through the manager or a LoadingScreenInterface component, step frames, and compare
 * the current popup with what was recorded. A derived fixture leaves the templates out, to cover
 * tasks that run with no popup.
 */
#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TesmarGroup.LoadingScreen/loading_screen_interface.h"
#include "TesmarGroup.Utility.ProgressBars/progress_bar_kinds.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/time.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using namespace TesmarGroup::LoadingScreen;

namespace {

// A look: a popup with a filled-image bar, reused between showings.
void BuildLook(GameObject& root) {
  auto* popup = root.AddComponent<ui::UIPopup>();
  popup->popupName = root.name();
  // Hiding must leave the popup alive, because later tests expect the same object to be shown
  // again.
  popup->destroyAfterHide = false;
  root.AddComponent<Image>();
  auto* look = root.AddComponent<LoadingPopup>();
  look->screen = popup;
  look->progressBar = root.AddComponent<ImageFillingProgressBar>();
}

class LoadingScreenTest : public ::testing::Test {
 protected:
  explicit LoadingScreenTest(bool withLooks = true) {
    if (withLooks) {
      Resources::Register("LoadingScreenCanvas", [](GameObject& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>();
      });
      Resources::Register("LoadingScreen", BuildLook, false);
      Resources::Register("Dark", BuildLook, false);
    }
    tw.LoadEmptyScene();
    // An entry is the action and a whole percentage, so a show event at 0.1 is stored as "show
    // 10".
    _trace = LoadingScreenManager::OnLoadingChanged.Subscribe(
        [this](const std::string& action, float progress) { trace.push_back(action + " " + Num(progress)); });
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  // The listener writes into this fixture's lines, so it has to go before the fixture does.
  ~LoadingScreenTest() override { Debug::RemoveListener(_log); }

  // Adding 0.5 before the cast rounds to the nearest percent. Plain truncation could turn a float
  // just under 60 into 59.
  static std::string Num(float v) { return std::to_string(static_cast<int>(v * 100 + 0.5f)); }
  static LoadingScreenManager& M() { return *LoadingScreenManager::Instance(); }
  static ui::UIPopup* Shown() {
    auto* look = M().currentLoadingPopup();
    return look ? look->Popup() : nullptr;
  }
  int Logged(const std::string& part) const {
    int n = 0;
    // The comparison adds 0 or 1, so this counts matching log lines, not occurrences within a
    // line.
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  testkit::TestWorld tw{0.1};
  std::vector<std::string> trace;
  std::vector<std::string> lines;
  int _trace = 0, _log = 0;
};

TEST_F(LoadingScreenTest, ATimeTaskCoversForItsDurationAndLeavesOnTheFirstFrameAfter) {
  const double start = Time::realtimeSinceStartup();
  M().AddLoading(std::make_shared<TimeLoadingTask>("T", 1.0f));
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->popupName, "LoadingScreen");
  EXPECT_TRUE(Shown()->isShowing());
  EXPECT_EQ(Shown()->gameObject()->parent()->name(), "LoadingScreenCanvas");

  double hiddenAt = -1;
  // If the screen never leaves, the loop ends after 30 frames with hiddenAt still -1, and the
  // lower bound below fails instead of the test hanging.
  for (int frame = 0; frame < 30 && hiddenAt < 0; ++frame) {
    tw.Step();
    if (!M().isShowing()) hiddenAt = Time::realtimeSinceStartup() - start;
  }
  EXPECT_GT(hiddenAt, 1.0);
  // The upper bound is the duration plus one 0.1 s frame, with a small allowance for rounding in
  // the summed clock.
  EXPECT_LT(hiddenAt, 1.0 + 0.1 + 1e-6);
  EXPECT_EQ(trace, (std::vector<std::string>{"show 0", "hide 100"}));
  EXPECT_EQ(M().currentLoadingPopup(), nullptr);
}

// The bar shows the minimum over the tasks. With A at 0.1 and B at 0.6 it reads 0.1. Once A
// reaches 0.8, B is the slowest and it reads 0.6. Adding B leaves the minimum at 0.1, so the trace
// has no second entry for it.
TEST_F(LoadingScreenTest, TheBarFollowsTheSlowestFunctionTask) {
  float a = 0.1f, b = 0.6f;
  M().AddLoading(std::make_shared<FuncLoadingTask>("A", [&] { return std::pair{a >= 1, a}; }));
  M().AddLoading(std::make_shared<FuncLoadingTask>("B", [&] { return std::pair{b >= 1, b}; }));
  auto* look = M().currentLoadingPopup();
  tw.Step();
  EXPECT_FLOAT_EQ(look->Procent(), 0.1f);
  a = 0.8f;
  tw.Step();
  EXPECT_FLOAT_EQ(look->Procent(), 0.6f);
  a = b = 1;
  tw.Step();
  EXPECT_FALSE(M().isShowing());
  EXPECT_EQ(trace, (std::vector<std::string>{"show 10", "show 60", "hide 100"}));
}

TEST_F(LoadingScreenTest, RemovingANameRemovesEveryTaskOfIt) {
  M().RemoveLoading("X");  // nothing showing: nothing happens
  M().RemoveAllLoadings();
  EXPECT_TRUE(trace.empty());

  auto* ui = GameObject::Create("Buttons")->AddComponent<LoadingScreenInterface>();
  ui->taskName = "Same";
  ui->AddLoading();
  ui->AddLoading();
  M().AddLoading(std::make_shared<TimeLoadingTask>("Other", 60));
  EXPECT_EQ(M().tasks().size(), 3u);
  ui->RemoveLoading();
  EXPECT_EQ(M().tasks().size(), 1u);
  EXPECT_TRUE(M().isShowing());
  ui->RemoveAllLoadings();
  EXPECT_FALSE(M().isShowing());
  EXPECT_EQ(trace.back(), "hide 100");
}

TEST_F(LoadingScreenTest, TheFirstTaskChoosesTheLookAndUnknownLooksFallBack) {
  M().AddLoading(std::make_shared<TimeLoadingTask>("T", 60, "Dark"));
  // The second task names another look while Dark is up, and Dark must stay.
  M().AddLoading(std::make_shared<TimeLoadingTask>("U", 60, "LoadingScreen"));
  EXPECT_EQ(Shown()->popupName, "Dark");
  M().RemoveAllLoadings();

  M().AddLoading(std::make_shared<TimeLoadingTask>("V", 60, "NoSuchLook"));
  EXPECT_EQ(Shown()->popupName, "LoadingScreen");
  M().RemoveAllLoadings();
  tw.Step(5);  // the hide animation ends

  M().AddLoading(std::make_shared<TimeLoadingTask>("W", 60, "Dark"));
  auto* again = Shown();
  int darkLooks = 0;
  for (auto* popup : again->gameObject()->parent()->GetComponentsInChildren<ui::UIPopup>(true))
    darkLooks += popup->popupName == "Dark";
  EXPECT_EQ(darkLooks, 1);  // reused, not instantiated again
}

TEST_F(LoadingScreenTest, ATaskAddedDuringTheHideAnimationShowsTheLookAgain) {
  // With 0.1 s frames a 0.15 s task outlasts the first frame and ends on the second.
  M().AddLoading(std::make_shared<TimeLoadingTask>("First", 0.15f));
  ui::UIPopup* popup = Shown();
  ASSERT_TRUE(tw.StepUntil([] { return !M().isShowing(); }, 10));
  // The manager already reports not showing while the popup is still animating out. That gap is
  // where the next task is added.
  ASSERT_TRUE(popup->isHiding());

  M().AddLoading(std::make_shared<TimeLoadingTask>("Second", 60));
  EXPECT_EQ(Shown(), popup);
  tw.Step(5);
  // Stepping on proves that the interrupted hide does not finish later and take the popup away
  // from the second task.
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(trace, (std::vector<std::string>{"show 0", "hide 100", "show 0"}));
}

// Three kinds of task count as finished when added: one whose flag is true even at 0.5, one whose
// progress is 1 even with a false flag, and one with no function. A null task is ignored.
TEST_F(LoadingScreenTest, FinishedTasksNeverShowAndAThrowingFunctionCountsAsDone) {
  M().AddLoading(std::make_shared<FuncLoadingTask>("Done", [] { return std::pair{true, 0.5f}; }));
  M().AddLoading(std::make_shared<FuncLoadingTask>("Full", [] { return std::pair{false, 1.0f}; }));
  M().AddLoading(std::make_shared<FuncLoadingTask>("Empty", FuncLoadingTask::Loading{}));
  M().AddLoading(nullptr);
  EXPECT_FALSE(M().isShowing());
  EXPECT_TRUE(trace.empty());

  int calls = 0;
  M().AddLoading(std::make_shared<FuncLoadingTask>("Boom", [&]() -> std::pair<bool, float> {
    if (++calls > 2) throw std::runtime_error("disk gone");
    return {false, 0.2f};
  }));
  ASSERT_TRUE(M().isShowing());
  tw.Step(5);
  EXPECT_FALSE(M().isShowing());
  EXPECT_EQ(Logged("Loading task Boom failed: disk gone"), 1);
  // Calls one and two return 0.2 and the third throws. The count stays at 3, so a failed task is
  // not polled again.
  EXPECT_EQ(calls, 3);
}

class LoadingScreenWithoutLooksTest : public LoadingScreenTest {
 protected:
  LoadingScreenWithoutLooksTest() : LoadingScreenTest(false) {}
};

// The tasks still keep the manager showing and run out by time. With no popup to show, no change
// event is sent.
TEST_F(LoadingScreenWithoutLooksTest, WithoutAnyTemplateTheTasksAreKeptAndTheLackLogged) {
  M().AddLoading(std::make_shared<TimeLoadingTask>("T", 0.25f));
  EXPECT_TRUE(M().isShowing());
  EXPECT_EQ(M().currentLoadingPopup(), nullptr);
  EXPECT_EQ(Logged("No loading screen look LoadingScreen"), 1);
  tw.Step(5);
  EXPECT_FALSE(M().isShowing());
  EXPECT_TRUE(trace.empty());
}

}  // namespace
