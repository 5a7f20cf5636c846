/*
 * Checks the arithmetic that turns anchors, pivots, offsets and canvas scale into screen
 * rectangles, and the way back from screen points and moved objects. Most tests place controls on
 * the fixture's canvas and read their rectangles straight away, without a layout pass; the one
 * that moves an object by code forces canvas updates between its steps. The last two tests cover
 * sibling order and Euler angles.
 */
#include "tests/runtime/layout/layout_fixture.h"

namespace layouttest {
namespace {

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceControlsInScreenPixelsFromTheTopLeft) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchored, size;
    Rect expected;
  };
  // Anchored y grows upwards while screen y grows downwards, so moving up by 20 turns 910 into
  // 890. The size is added to the span between the anchors: stretched across 1080, -40 leaves 1040
  // with 20 on each side. For the bottom-right corner, the left edge is 1080 - 5 - 100 = 975.
  const Case cases[] = {
      {"centred, fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
      {"centred, moved up and right",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {200, 100},
       {450, 890, 200, 100}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 20, 100, 50}},
      {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {100, 50}, {975, 1865, 100, 50}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50, 1040, 1820}},
      {"a top bar across the width", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, {0, 0, 1080, 200}},
  };
  for (const Case& c : cases) {
    auto* r = Control(c.what, canvasObject, c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.size);
    ExpectRect(Screen(r), c.expected, c.what);
  }
}

TEST_F(LayoutTest, NestedControlsScaleAndObjectsWithoutRectTransformFillTheirParent) {
  auto* panel = Control("Panel", canvasObject, {0, 1}, {0, 1}, {0, 1}, {100, -100}, {400, 300});
  auto* inner = Control("Inner", panel->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
  // Stretched with -20 in both directions, the inner control loses 10 on every side of the panel.
  ExpectRect(Screen(inner), {110, 110, 380, 280});

  auto* plain = GameObject::Create("Plain", panel->gameObject());
  ExpectRect(ui::ScreenRectOf(*plain), {100, 100, 400, 300});
  // Its anchor is the bottom-left of the plain object, which fills the panel down to y = 400, so a
  // height of 50 starts at 350.
  auto* underPlain = Control("UnderPlain", plain, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
  ExpectRect(Screen(underPlain), {100, 350, 50, 50});

  // A scale of 2 about the panel's top-left pivot doubles it and its contents.
  panel->gameObject()->localScale = {2, 2, 1};
  ExpectRect(Screen(panel), {100, 100, 800, 600});
  // The inset doubles along with the size: 100 + 2 * 10 = 120.
  ExpectRect(Screen(inner), {120, 120, 760, 560});

  auto* outside = GameObject::Create("World object");
  // With no canvas above it, an object gets the whole screen.
  ExpectRect(ui::ScreenRectOf(*outside), {0, 0, 1080, 1920});
}

TEST_F(LayoutTest, TheScalerFitsTheReferenceCanvasToTheScreen) {
  struct Case {
    int width, height;
    float match;
    float expectedScale;
  };
  // A match of 0 takes the width ratio and 1 the height ratio. In the last case the ratios are 2
  // and 0.5; a plain average would give 1.25 rather than 1.
  const Case cases[] = {
      {1080, 1920, 0, 1},
      {540, 960, 0, 0.5f},
      {1080, 2340, 0, 1},
      {1080, 2340, 1, 2340.0f / 1920},
      // Halfway in log space: twice as wide and half as high give 1.
      {2160, 960, 0.5f, 1},
  };
  for (const Case& c : cases) {
    runtime::SetScreenSize(c.width, c.height);
    scaler->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expectedScale, 1e-4) << c.width << "x" << c.height;
  }

  runtime::SetScreenSize(540, 960);
  scaler->matchWidthOrHeight = 0;
  auto* box = Control("Box", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  auto* full = Control("Full", canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // At a scale of 0.5 the box covers 100x50 pixels, centred at (540 - 100) / 2 = 220 and (960 -
  // 50) / 2 = 455.
  ExpectRect(Screen(box), {220, 455, 100, 50});
  ExpectRect(Screen(full), {0, 0, 540, 960});
  EXPECT_NEAR(full->rect().width, 1080, 1e-3);  // canvas units keep the reference size

  // In this mode the screen size no longer affects the scale: 200x100 at a factor of 2 is 400x200,
  // and (540 - 400) / 2 = 70.
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2;
  ExpectRect(Screen(box), {70, 380, 400, 200});
}

TEST_F(LayoutTest, ScreenPointsConvertIntoARectsOwnSpace) {
  runtime::SetScreenSize(540, 960);  // half the reference: half a pixel per canvas unit
  auto* r = Control("R", canvasObject, {0, 1}, {0, 1}, {0, 1}, {100, -100}, {200, 100});
  // On screen: x 50..150, y 50..100 from the top; in its own space x 0..200, y -100..0.
  Vector2 local;
  // Screen points count y from the bottom, hence 960 - 75. The point is 50 pixels right of the
  // left edge and 25 below the top, which at half a pixel per unit is 100 and -50.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, {100, 960 - 75}, local));
  EXPECT_NEAR(local.x, 100, 1e-3);
  EXPECT_NEAR(local.y, -50, 1e-3);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*r, {60, 960 - 60}));
  // Only x is outside here: 160 lies past the right edge at 150.
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {160, 960 - 60}));
}

TEST_F(LayoutTest, OffsetsAndEdgeInsetsKeepTheOtherCorner) {
  auto* r = Control("R", canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // offsetMin moves the lower-left corner and offsetMax the upper-right one; setting the second
  // must leave the first as it was. The top inset is therefore 40 and the height 1920 - 20 - 40 =
  // 1860.
  r->set_offsetMin({10, 20});
  r->set_offsetMax({-30, -40});
  EXPECT_EQ(r->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(r->offsetMax(), (Vector2{-30, -40}));
  ExpectRect(Screen(r), {10, 40, 1040, 1860});

  auto* e = Control("E", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  e->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 100);
  // Each call sets one axis and must keep the other. The left edge becomes 1080 - 5 - 60 = 1015,
  // while the top stays at 15.
  e->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 5, 60);
  ExpectRect(Screen(e), {1015, 15, 60, 100});
  e->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 80);
  EXPECT_NEAR(e->rect().width, 80, 1e-4);
}

// The vertical stacking a light layout engine does by hand: pivot (0.5, 1), anchors across the
// top, anchored position ((left - right) / 2, y), size (-(left + right), own height).
TEST_F(LayoutTest, StackedChildrenWithPaddingLandWhereTheirYSays) {
  auto* panel = Control("Panel", canvasObject, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 185});
  const float left = 30, right = 10;
  const float heights[] = {100, 50};
  const float ys[] = {-10, -115};  // padding top 10, spacing 5
  RectTransform* children[2];
  // The centre shifts by (30 - 10) / 2 = 10 to 310, and half the width of 560 to its left gives
  // the expected 30.
  for (int i = 0; i < 2; ++i)
    children[i] = Control("Child" + std::to_string(i), panel->gameObject(), {0, 1}, {1, 1}, {0.5f, 1},
                          {(left - right) * 0.5f, ys[i]}, {-(left + right), heights[i]});
  ExpectRect(Screen(children[0]), {30, 10, 560, 100});
  ExpectRect(Screen(children[1]), {30, 115, 560, 50});
  EXPECT_NEAR(children[1]->rect().height, 50, 1e-4);
}

TEST_F(LayoutTest, CodeThatMovesAControlMovesItsRect) {
  auto* r = Control("Row", canvasObject, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});
  // The first update settles the object's position, so that `before` is a laid-out place.
  Canvas::ForceUpdateCanvases();
  GameObject* go = r->gameObject();
  const Vector3 before = go->position();
  go->SetPosition({before.x + 40, before.y, before.z});  // world units are screen pixels
  ExpectRect(Screen(r), {40, 0, 100, 100});
  // The rectangle already follows the move; this update must carry it into anchoredPosition, not
  // put the object back.
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(r->anchoredPosition, (Vector2{40, 0}));
  ExpectRect(Screen(r), {40, 0, 100, 100});
  r->anchoredPosition = {0, 0};  // and back through the anchored position
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(go->position().x, before.x, 1e-3);
}

TEST_F(LayoutTest, SiblingIndexReordersChildrenAndScreenRoots) {
  auto* a = GameObject::Create("A", canvasObject);
  auto* b = GameObject::Create("B", canvasObject);
  auto* c = GameObject::Create("C", canvasObject);
  c->SetAsFirstSibling();
  EXPECT_EQ(canvasObject->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  // An index past the end means last, so the order becomes C, B, A.
  a->SetSiblingIndex(99);
  EXPECT_EQ(canvasObject->GetChild(2), a);
  EXPECT_EQ(b->GetSiblingIndex(), 1);
  b->SetSiblingIndex(0);
  EXPECT_EQ((std::vector<GameObject*>{canvasObject->GetChild(0), canvasObject->GetChild(1), canvasObject->GetChild(2)}),
            (std::vector<GameObject*>{b, c, a}));

  auto* other = GameObject::Create("Other root");
  // The canvas is the scene's first root, so a new root comes after it.
  EXPECT_EQ(other->GetSiblingIndex(), 1);
  other->SetAsFirstSibling();
  EXPECT_EQ(other->GetSiblingIndex(), 0);
  EXPECT_EQ(canvasObject->GetSiblingIndex(), 1);
}

TEST_F(LayoutTest, LocalEulerAnglesRoundTripAndAddUp) {
  // Angles stay within 0..360 and x below 90, where y and z can still be told apart when read
  // back.
  const Vector3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 0, 0}, {0, 0, 45}, {10, 20, 30}, {80, 200, 300}};
  for (const Vector3& e : cases) {
    canvasObject->SetLocalEulerAngles(e);
    const Vector3 back = canvasObject->localEulerAngles();
    EXPECT_NEAR(back.x, e.x, 1e-3);
    EXPECT_NEAR(back.y, e.y, 1e-3);
    EXPECT_NEAR(back.z, e.z, 1e-3);
  }
  // Negative angles read in 0..360; a turn about y matches the axis-angle rotation.
  canvasObject->SetLocalEulerAngles({0, -10, 0});
  EXPECT_NEAR(canvasObject->localEulerAngles().y, 350, 1e-3);
  const Vector3 v = canvasObject->localRotation.Rotate({1, 0, 0});
  const Vector3 w = Quaternion::AngleAxis(-10, {0, 1, 0}).Rotate({1, 0, 0});
  // y is left out because a turn about the y axis cannot change it.
  EXPECT_NEAR(v.x, w.x, 1e-5);
  EXPECT_NEAR(v.z, w.z, 1e-5);
  // The sum starts from the 350 that was read back, not from -10, and must still turn a further
  // ten degrees.
  canvasObject->SetLocalEulerAngles(canvasObject->localEulerAngles() + Vector3{0, -10, 0});
  EXPECT_NEAR(canvasObject->localEulerAngles().y, 340, 1e-3);
}

}  // namespace
}  // namespace layouttest
