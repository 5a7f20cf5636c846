// The finger and key commands of a scenario against a small screen of rect controls.
#include "hosts/companion/input_commands.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace engine;

// Each test gets an empty scene with one canvas and an input source bound to that world. A command
// passes through Run, whose empty answer means it was accepted; its effect shows only once the
// world has been stepped.
class InputCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.LoadEmptyScene();
    input = std::make_unique<runtime::InputSource>(tw.world());
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
  }
  // The input source was built on the world of `tw`, so it is dropped while that world still
  // exists.
  void TearDown() override { input.reset(); }

  // A picture at `r` (screen pixels from the top-left) under `parent`.
  GameObject* Control(const std::string& name, GameObject* parent, Rect r) {
    auto* go = GameObject::Create(name, parent);
    auto* t = go->AddComponent<RectTransform>();
    // Anchors and pivot sit at the parent's top-left corner, where anchoredPosition counts y
    // upwards. Hence the y difference is turned round: a control at (0, 200) in a parent at (0,
    // 200) gets (0, 0), and one 100 pixels below its parent's top gets -100.
    t->anchorMin = t->anchorMax = t->pivot = {0, 1};
    const Rect p = ui::ScreenRectOf(*parent);
    t->anchoredPosition = {r.x - p.x, p.y - r.y};
    t->sizeDelta = {r.width, r.height};
    go->AddComponent<Image>();
    return go;
  }
  // The target is handed in beside the line and not looked up from its path, so the caller must
  // keep the two in step.
  std::string Run(const std::string& line, GameObject* target) {
    std::string error;
    auto c = companion::ParseLine(line, 1, error);
    EXPECT_TRUE(c.has_value()) << error;
    // The EXPECT above does not stop the test, so this return keeps an empty command from being
    // dereferenced.
    if (!c) return error;
    EXPECT_TRUE(companion::IsInputCommand(c->verb));
    return companion::PlayInputCommand(*c, target, *input);
  }

  testkit::TestWorld tw;
  std::unique_ptr<runtime::InputSource> input;
  GameObject* canvas = nullptr;
};

TEST_F(InputCommandsTest, TapDownUpAndHoldPressTheButtonAtItsCentre) {
  auto* go = Control("Button", canvas, {100, 100, 200, 100});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  EXPECT_EQ(Run("tap Canvas/Button", go), "");
  tw.Step(3);
  EXPECT_EQ(clicks, 1);

  EXPECT_EQ(Run("down Canvas/Button", go), "");
  tw.Step(3);
  EXPECT_TRUE(button->isPressed());
  // The button covers x 100..300 and y 100..200 from the top, so its centre is (200, 150); mouse y
  // counts from the bottom of the 1920-pixel screen.
  EXPECT_EQ(Input::mousePosition(), (Vector3{200, 1920 - 150, 0}));
  EXPECT_EQ(Run("up Canvas/Button", go), "");
  tw.Step(3);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(clicks, 2);

  EXPECT_EQ(Run("hold Canvas/Button 0.5", go), "");
  // 0.4 s is inside the 0.5 s hold; the next 0.2 s carry it to 0.6 s, past the release.
  tw.StepFor(0.4);
  EXPECT_TRUE(button->isPressed());
  tw.StepFor(0.2);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(clicks, 3);
}

TEST_F(InputCommandsTest, AFingerMustLandOnTheNamedControl) {
  auto* go = Control("Button", canvas, {100, 100, 200, 100});
  go->AddComponent<Button>();
  // Covers x 150..250 and y 120..220, which takes in the button's centre (200, 150), and lies
  // above it as the later sibling.
  Control("Cover", canvas, {150, 120, 100, 100});
  EXPECT_EQ(Run("tap Canvas/Button", go), "the object is covered by Canvas/Cover");
  auto* bare = GameObject::Create("Bare", canvas);  // at the screen's centre, with no picture
  bare->AddComponent<RectTransform>()->sizeDelta = {10, 10};
  EXPECT_EQ(Run("tap Canvas/Bare", bare), "nothing at the object's place takes pointer events");
  EXPECT_EQ(Run("tap Canvas/Nothing", nullptr), "no object at this path");
}

TEST_F(InputCommandsTest, DragMovesAScrollsContentAndSwipeTouchAndKeyReachTheInput) {
  auto* view = Control("List", canvas, {0, 200, 1080, 800});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  auto* content = Control("Content", view, {0, 200, 1080, 3000});
  scroll->content = content->GetComponent<RectTransform>();
  // Negative y is upwards on the screen, which raises the content's anchoredPosition.y. The
  // content is 3000 high in a view of 800, so neither this 300 nor the later 500 meets the end of
  // the list.
  EXPECT_EQ(Run("drag Canvas/List 0 -300 0.2", view), "");
  tw.StepFor(0.5);
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 300, 1e-3);

  // Three fingers at the centre moving right together.
  EXPECT_EQ(Run("touch 3 90 0 0.1", nullptr), "");
  tw.Step();
  ASSERT_EQ(Input::touchCount(), 3);
  // After a single frame the middle finger is still at the starting point, the centre of a 1080 x
  // 1920 screen.
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{540, 960}));
  EXPECT_EQ(Input::GetTouch(2).position.x - Input::GetTouch(0).position.x, 240);
  tw.StepFor(0.3);
  EXPECT_EQ(Input::touchCount(), 0);

  EXPECT_EQ(Run("swipe 0 -200", nullptr), "");
  tw.StepFor(0.6);
  // The swipe's 200 come on top of the 300 left by the drag, so this value depends on the drag
  // having run first.
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 500, 1e-3);

  EXPECT_EQ(Run("key Escape", nullptr), "");
  // Exactly one frame: GetKeyDown holds only in the frame where the key goes down.
  tw.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

}  // namespace
