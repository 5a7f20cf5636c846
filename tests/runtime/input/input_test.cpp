/*
 * Drives scripted fingers and keys through a test world and checks what game code can observe of
 * them, from polled touch state to UI events, scrolling and link hits. A test queues input on a
 * runtime::InputSource bound to the world, steps the world so the queued input takes effect, and
 * then asserts on Input or on the controls. Layout rects are given from the top-left while input
 * points count from the bottom-left, so UI tests convert points before playing them. The number of
 * steps matters: a press and its release are seen in different frames.
 */
#include "platform/engine/input.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/engine/layout.h"
#include "platform/engine/renderer.h"
#include "platform/engine/text_links.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "runtime/input/input_source.h"
#include "runtime/layout/screen_size.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace engine;

// Records the UI events a control receives, in order.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // Grows until a test clears it, so a count is meaningful only after a clear or on a fresh
  // recorder.
  std::vector<std::string> events;
  void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
  // The cast drops the fraction toward zero: a delta of -13.3 is recorded as "drag -13".
  void OnDrag(PointerEventData& e) override { events.push_back("drag " + std::to_string(int(e.delta.y))); }
  void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

// Gives each test a 1080 by 1920 screen, an empty scene, an input source and one root canvas.
// Controls placed under that canvas can be described directly in screen pixels.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The height must stay equal to the 1920 in At(), or converted points land on the wrong
    // controls.
    runtime::SetScreenSize(1080, 1920);
    tw.LoadEmptyScene();
    source = std::make_unique<runtime::InputSource>(tw.world());
    canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
  }
  // The source was built on tw's world, so it is released while that world still exists.
  void TearDown() override { source.reset(); }

  // A control whose screen rect (top-left origin) is `r`.
  GameObject* Control(const std::string& name, GameObject* parent, Rect r) {
    // The parent must already have its final rect, because the offset is computed once here from
    // where the parent is now.
    auto* go = GameObject::Create(name, parent);
    auto* t = go->AddComponent<RectTransform>();
    // With both anchors and the pivot at the top-left corner, sizeDelta is the plain size and
    // anchoredPosition the offset between the two corners.
    t->anchorMin = t->anchorMax = {0, 1};
    t->pivot = {0, 1};
    const Rect p = ui::ScreenRectOf(*parent);
    // Anchored y grows upward while rects grow downward, hence the minus. A label at (120, 110) in
    // a button at (100, 100) gets (20, -10).
    t->anchoredPosition = {r.x - p.x, -(r.y - p.y)};
    t->sizeDelta = {r.width, r.height};
    go->AddComponent<Image>();
    return go;
  }
  // Screen pixels from the bottom-left, for a point given from the top-left.
  static Vector2 At(float x, float yFromTop) { return {x, 1920 - yFromTop}; }

  // Declared before source, so that destruction in reverse order also ends the source first.
  testkit::TestWorld tw;
  std::unique_ptr<runtime::InputSource> source;
  GameObject* canvasObject = nullptr;
};

TEST_F(InputTest, FingersShowTheirPhasesAndDeltasFrameByFrame) {
  source->FingerDown(0, {100, 100});
  source->FingerDown(1, {500, 500});
  // One step publishes both queued presses together.
  tw.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The emulated mouse follows finger 0, not the later finger at (500, 500).
  EXPECT_EQ(Input::mousePosition(), (Vector3{100, 100, 0}));

  source->FingerMove(0, {130, 90});
  tw.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is the new position minus that of the previous frame: 130 - 100 = 30 and 90 - 100 =
  // -10.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, -10}));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vector2{0, 0}));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));

  // A release reported with a new press of the same finger shows over two frames.
  source->FingerUp(0);
  source->FingerDown(0, {10, 10});
  tw.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Nothing new is queued here: this step delivers the press that was held back. Finger 1 is still
  // down, so the count stays two.
  tw.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 10}));
  // Valid indices end at touchCount() - 1, so with two touches index 2 throws.
  EXPECT_THROW(Input::GetTouch(2), std::out_of_range);
}

TEST_F(InputTest, KeysAreDownForOneFrameAndHeldUntilReleased) {
  // Names are accepted in lower case, and an unknown name gives None instead of failing.
  EXPECT_EQ(KeyCodeFromName("escape"), KeyCode::Escape);
  EXPECT_EQ(KeyCodeFromName("q"), KeyCode::Q);
  EXPECT_EQ(KeyCodeFromName("Alpha7"), KeyCode::Alpha7);
  EXPECT_EQ(KeyCodeFromName("Hyper"), KeyCode::None);

  // KeyPress releases the key by itself on the following frame; KeyDown leaves it held, as Space
  // shows below.
  source->KeyPress(KeyCode::Escape);
  source->KeyDown(KeyCode::Space);
  tw.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKeyDown());
  tw.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(InputTest, ATapReachesTheTopmostShownRaycastTargetAndBubblesToItsHandler) {
  // The button spans x 100 to 400 and the cover x 350 to 450, so x 370 lies on both and x 150 on
  // the button alone.
  auto* button = Control("Button", canvasObject, {100, 100, 300, 100});
  auto* clicks = button->AddComponent<Button>();
  int clicked = 0;
  clicks->onClick.AddListener([&] { ++clicked; });
  auto* recorder = button->AddComponent<Recorder>();
  auto* label = Control("Label", button, {120, 110, 100, 50});  // bubbles to the button
  (void)label;
  auto* cover = Control("Cover", canvasObject, {350, 100, 100, 100});  // drawn over the button

  // Without a duration the gesture is a tap: the first step presses, the second releases.
  source->Play({.fingers = {At(150, 130)}, .delta = {}});
  tw.Step();
  EXPECT_TRUE(clicks->isPressed());
  tw.Step();
  EXPECT_FALSE(clicks->isPressed());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicked, 1);

  // Returns how many events one tap brought the recorder: three for down, up and click, none if
  // something else took the tap. The two steps cover press and release.
  auto tapAt = [&](Vector2 p) {
    recorder->events.clear();
    source->Play({.fingers = {p}, .delta = {}});
    tw.Step(2);
    return recorder->events.size();
  };
  EXPECT_EQ(tapAt(At(370, 130)), 0u);  // on the cover
  cover->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(tapAt(At(370, 130)), 3u);
  // Made a target again, so that the group's blocksRaycasts alone explains the next tap getting
  // through.
  cover->GetComponent<Image>()->raycastTarget = true;
  cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(tapAt(At(370, 130)), 3u);
  // A group that is not interactable lets the press through but the button does not react.
  auto* group = canvasObject->AddComponent<CanvasGroup>();
  group->interactable = false;
  EXPECT_EQ(tapAt(At(150, 130)), 3u);
  // The first tap and the two that passed through the cover make three. The last one gave the
  // recorder its events but did not run onClick.
  EXPECT_EQ(clicked, 3);
  // The group is switched off before the canvas is tested, leaving the canvas as the one reason
  // for the zero.
  group->SetEnabled(false);
  canvasObject->GetComponent<Canvas>()->SetEnabled(false);  // nothing of a switched-off canvas is hit
  EXPECT_EQ(tapAt(At(150, 130)), 0u);
  canvasObject->GetComponent<Canvas>()->SetEnabled(true);
  button->SetActive(false);
  EXPECT_EQ(tapAt(At(150, 130)), 0u);
  EXPECT_EQ(clicked, 3);

  // Released somewhere else: no click.
  button->SetActive(true);
  recorder->events.clear();
  source->FingerDown(0, At(150, 130));
  tw.Step();
  // Move and release are queued together. The release point, 600 from the top, is outside the
  // button, which ends at 200.
  source->FingerMove(0, At(150, 600));
  source->FingerUp(0);
  tw.Step(2);
  EXPECT_EQ(clicked, 3);
}

TEST_F(InputTest, AScrollAreaTakesOverADragThatStartsOnAButton) {
  // The view is 800 high and the content 2000, which leaves 1200 pixels of scrolling. The
  // positions expected below are fractions of that range.
  auto* view = Control("View", canvasObject, {0, 200, 1080, 800});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // Starts at the view's own top edge, so its anchored y is 0 before any scrolling.
  auto* content = Control("Content", view, {0, 200, 1080, 2000});
  scroll->content = content->GetComponent<RectTransform>();
  auto* item = Control("Item", content, {0, 300, 1080, 200});
  auto* button = item->AddComponent<Button>();
  auto* recorder = item->AddComponent<Recorder>();
  int clicked = 0;
  button->onClick.AddListener([&] { ++clicked; });
  // The recorder handles drags too, so hand them on to the scroll like an ordinary button.
  recorder->SetEnabled(false);
  std::vector<Vector2> positions;
  scroll->onValueChanged.AddListener([&](Vector2 p) { positions.push_back(p); });

  // Finger up the screen by 300 pixels: the content follows it up.
  source->Play({.fingers = {At(500, 400)}, .delta = {0, 300}, .seconds = 0.1});
  // Twenty steps are more than the gesture needs, which playing() confirms; asserting earlier
  // could catch the drag halfway.
  tw.Step(20);
  EXPECT_FALSE(source->playing());
  EXPECT_EQ(clicked, 0);
  EXPECT_FALSE(button->isPressed());
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 300, 1e-3);
  // The item's top was at 300 and moved up with the content by 300.
  EXPECT_NEAR(ui::ScreenRectOf(*item).y, 0, 1e-3);
  ASSERT_FALSE(positions.empty());
  // The normalized position is 1 at the top and 0 at the bottom, so 300 of 1200 pixels gives 0.75.
  EXPECT_NEAR(positions.back().y, 1 - 300.0f / 1200, 1e-4);

  // Clamped: the content's end stops at the viewport's end.
  source->Play({.fingers = {At(500, 900)}, .delta = {0, 5000}, .seconds = 0.1});
  tw.Step(20);
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 1200, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
  scroll->set_verticalNormalizedPosition(1);
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 0, 1e-3);

  // A control that handles drags itself keeps them (and, released over itself, is clicked).
  recorder->SetEnabled(true);
  // The finger goes from 400 to 440 from the top, still inside the item (300 to 500), so the
  // release also counts as a click.
  source->Play({.fingers = {At(500, 400)}, .delta = {0, -40}, .seconds = 0.05});
  tw.Step(20);
  ASSERT_GE(recorder->events.size(), 4u);
  EXPECT_EQ(recorder->events.front(), "down");
  EXPECT_EQ(recorder->events[1], "begin");
  // "end" comes last, after the "up" and "click" of the same release.
  EXPECT_EQ(recorder->events.back(), "end");
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 0, 1e-3);
  EXPECT_EQ(clicked, 1);
  // Under the drag threshold a move stays a tap.
  recorder->SetEnabled(false);
  source->Play({.fingers = {At(500, 400)}, .delta = {0, 5}, .seconds = 0.05});
  tw.Step(20);
  EXPECT_EQ(clicked, 2);
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 0, 1e-3);
}

TEST_F(InputTest, MovingFingersOfAGestureReportPerFingerDeltas) {
  // The three fingers share one delta: each moves 90 pixels in x over the whole duration.
  source->Play({.fingers = {{100, 100}, {200, 100}, {300, 100}}, .delta = {90, 0}, .seconds = 0.05});
  tw.Step();
  EXPECT_EQ(Input::touchCount(), 3);
  float moved = 0;
  // Runs until the fingers lift, with ten frames as a bound so that a gesture that never ends
  // cannot hang the test.
  for (int frame = 0; frame < 10 && Input::touchCount() == 3; ++frame) {
    tw.Step();
    if (Input::touchCount() == 3 && Input::GetTouch(2).phase == TouchPhase::Moved) {
      EXPECT_EQ(Input::GetTouch(0).deltaPosition, Input::GetTouch(2).deltaPosition);
      moved += Input::GetTouch(2).deltaPosition.x;
    }
  }
  // The per-frame shares must add up to the full delta however many frames the movement was split
  // into.
  EXPECT_NEAR(moved, 90, 1e-3);
  tw.Step(2);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ATapOnALinkFindsItsIdFromApproximateGlyphBoxes) {
  auto* label = Control("Label", canvasObject, {100, 100, 400, 200});
  auto* text = label->AddComponent<Text>();
  text->fontSize = 40;  // characters 20 wide, lines 48 high
  // One id is quoted and the other bare; both forms must be recognised, and neither tag may show
  // in the text.
  text->text = "Read <link=\"https://example.org/rules\">rules</link>\nor <link=faq>FAQ</link>";
  ASSERT_EQ(TextLinks::Links(*text).size(), 2u);
  EXPECT_EQ(TextLinks::Links(*text)[0].text, "rules");
  EXPECT_EQ(TextLinks::ShownText(*text), "Read rules\nor FAQ");

  // A point from the top-left and the index of the link expected there, -1 for none.
  struct Case {
    float x, y;
    int link;
  };
  // Character n of a line starts at x = 100 + 20n. "rules" is characters 5 to 9 of the first line,
  // so x 201 and 299 hit it while 185 is the space before. "FAQ" starts at x 160 on the second
  // line, y 148 to 196, so y 197 is already below it.
  const Case cases[] = {{100 + 5 * 20 + 1, 110, 0}, {100 + 10 * 20 - 1, 147, 0}, {100 + 4 * 20 + 5, 110, -1},
                        {100 + 3 * 20 + 1, 150, 1}, {100 + 3 * 20 + 1, 197, -1}, {100 + 11 * 20, 110, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(TextLinks::FindIntersectingLink(*text, At(c.x, c.y)), c.link) << c.x << "," << c.y;

  // Past the label's width the text wraps: "Read " fills 100 pixels, "rules" starts below.
  label->GetComponent<RectTransform>()->sizeDelta = {100, 200};
  EXPECT_EQ(TextLinks::FindIntersectingLink(*text, At(101, 149)), 0);
  // The index counts shown characters without tags: 5 is the "r" of "rules", now first on the
  // second line.
  EXPECT_EQ(TextLinks::CharacterRect(*text, 5), (Rect{100, 148, 20, 48}));
}

TEST(MaterialTest, FloatPropertiesExistOnceDeclaredOrSet) {
  Material m("Progress");
  EXPECT_FALSE(m.HasProperty("_Fill"));
  // An unknown property reads as 0, so HasProperty is what tells it from one that is set to 0.
  EXPECT_EQ(m.GetFloat("_Fill"), 0);
  m.DeclareFloat("_Fill", 0.25f);
  m.DeclareFloat("_Fill", 0.75f);  // declaring again keeps the value
  EXPECT_EQ(m.GetFloat("_Fill"), 0.25f);
  m.SetFloat("_Fill", 1);
  EXPECT_EQ(m.GetFloat("_Fill"), 1);
}

}  // namespace

namespace {

// What a rotation by three fingers reads: one frame of 0.02 s in which each finger moves 100
// pixels right, turning a client by delta x * -5 * frame time about the up axis.
TEST(ThreeFingerSwipe, OneFrameOfMovementGivesTheWholeDeltaAndTheFrameTime) {
  // The frame lasts as long as the gesture below, so its whole movement falls into one frame.
  testkit::TestWorld tw(0.02);
  tw.LoadEmptyScene();
  runtime::InputSource source(tw.world());
  auto* client = GameObject::Create("Client");
  source.Play({.fingers = {{400, 900}, {500, 900}, {600, 900}}, .delta = {100, 0}, .seconds = 0.02});
  // The first step puts the fingers down and the second moves them; they are still touching when
  // the state is read.
  tw.Step(2);
  ASSERT_EQ(Input::touchCount(), 3);
  const Touch first = Input::GetTouch(0);
  EXPECT_EQ(first.phase, TouchPhase::Moved);
  EXPECT_EQ(first.deltaPosition, (Vector2{100, 0}));
  client->SetLocalEulerAngles(client->localEulerAngles() + Vector3{0, 1, 0} * (first.deltaPosition.x * -5.0f *
                                                                               static_cast<float>(Time::deltaTime())));
  // 100 * -5 * 0.02 is -10 degrees, which reads back as 350.
  EXPECT_NEAR(client->localEulerAngles().y, 350, 1e-3);
}

}  // namespace
