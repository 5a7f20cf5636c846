/*
 * Checks where a layout component puts its children, how it resizes its own panel and when it does
 * so. Panel builds an inactive panel under a canvas and Child adds boxes to it; a test then
 * activates the panel and steps the world, so the layout runs with its final settings. The
 * expected numbers are worked out from paddings, spacings and child sizes. The last test covers a
 * separate component that sets a height from a fraction on request.
 */
#include "app/ui/layout_update.h"

#include <gtest/gtest.h>

#include "app/ui/small_helpers.h"
#include "platform/engine/game_object.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class LayoutUpdateTest : public ::testing::Test {
 protected:
  LayoutUpdateTest() { tw.LoadEmptyScene(); }

  // A panel at the top of a canvas, with its layout built inactive so that it wakes configured.
  UILayout* Panel(UILayout::Type type) {
    // Each call makes a new canvas and overwrites panelObject and panel, so it has to come before
    // Child, which attaches to whatever panelObject points to.
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    panelObject = GameObject::Create("Panel", canvas);
    panelObject->SetActive(false);
    panel = panelObject->AddComponent<RectTransform>();
    panel->sizeDelta = {600, 10};
    auto* layout = panelObject->AddComponent<UILayout>();
    layout->type = type;
    return layout;
  }
  RectTransform* Child(Vector2 size, bool active = true) {
    auto* child = GameObject::Create("Child", panelObject);
    auto* rect = child->AddComponent<RectTransform>();
    rect->sizeDelta = size;
    child->SetActive(active);
    return rect;
  }

  testkit::TestWorld tw;
  GameObject* panelObject = nullptr;
  RectTransform* panel = nullptr;
};

TEST_F(LayoutUpdateTest, VerticalStacksActiveChildrenBelowThePaddingAndSizesThePanel) {
  auto* layout = Panel(UILayout::Type::Vertical);
  layout->padding = {.Left = 8, .Right = 4, .Top = 10, .Bottom = 20};
  layout->spacing = {0, 5};
  auto* a = Child({300, 100});
  Child({300, 70}, false);
  auto* ignored = Child({300, 40});
  ignored->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  auto* b = Child({300, 50});
  panelObject->SetActive(true);
  tw.Step();

  // The inactive and the ignored child take no space: a starts at the top padding of 10 and b at
  // 10 + 100 + 5 = 115. Sideways the anchors stretch the child, so -12 is the 8 + 4 of side
  // padding taken off the panel's width, and unequal paddings shift it by (8 - 4) / 2 = 2.
  EXPECT_EQ(a->anchoredPosition, (Vector2{2, -10}));
  EXPECT_EQ(b->anchoredPosition, (Vector2{2, -115}));
  EXPECT_EQ(a->sizeDelta, (Vector2{-12, 100}));
  EXPECT_EQ(a->anchorMin, (Vector2{0, 1}));
  EXPECT_EQ(a->anchorMax, (Vector2{1, 1}));
  EXPECT_EQ(b->pivot, (Vector2{0.5f, 1}));
  // 10 + 100 + 5 + 50 + 20, with no spacing after the last child.
  EXPECT_FLOAT_EQ(panel->rect().height, 185);
  EXPECT_FLOAT_EQ(panel->rect().width, 600);

  layout->minSize = {0, 300};
  layout->UpdateLayout();
  tw.Step();
  EXPECT_FLOAT_EQ(panel->rect().height, 300);
}

TEST_F(LayoutUpdateTest, WithoutActiveChildrenThePanelKeepsTheBottomPaddingOrItsMinimum) {
  struct Case {
    float minimum, height;
  };
  // With nothing to place, the top padding drops out: the height is 20 rather than 10 + 20, and a
  // larger minimum of 50 replaces it.
  for (Case c : {Case{0, 20}, Case{50, 50}}) {
    auto* layout = Panel(UILayout::Type::Vertical);
    layout->padding.Top = 10;
    layout->padding.Bottom = 20;
    layout->minSize = {0, c.minimum};
    Child({10, 10}, false);
    panelObject->SetActive(true);
    tw.Step();
    EXPECT_FLOAT_EQ(panel->rect().height, c.height) << c.minimum;
  }
}

TEST_F(LayoutUpdateTest, HorizontalRunsAlongXAndSizesTheWidth) {
  auto* layout = Panel(UILayout::Type::Horizontal);
  layout->padding = {.Left = 10, .Right = 20, .Top = 6, .Bottom = 2};
  layout->spacing = {5, 0};
  auto* a = Child({100, 30});
  auto* b = Child({50, 30});
  panelObject->SetActive(true);
  tw.Step();
  EXPECT_EQ(a->anchoredPosition, (Vector2{10, 2}));
  EXPECT_EQ(b->anchoredPosition, (Vector2{115, 2}));
  EXPECT_EQ(b->sizeDelta, (Vector2{50, -8}));
  // A child adds its width plus the spacing of 5, and the spacing after the last one is taken off
  // again, which gives 185.
  EXPECT_FLOAT_EQ(panel->rect().width, 10 + 105 + 55 - 5 + 20);
}

TEST_F(LayoutUpdateTest, ARequestIsServedInTwoFramesAndReachesTheParentLayouts) {
  auto* layout = Panel(UILayout::Type::Vertical);
  auto* inner = GameObject::Create("Inner", panelObject);
  auto* innerRect = inner->AddComponent<RectTransform>();
  innerRect->sizeDelta = {100, 10};
  inner->SetActive(false);
  inner->AddComponent<UILayout>()->type = UILayout::Type::Vertical;
  auto* leaf = GameObject::Create("Leaf", inner);
  leaf->AddComponent<RectTransform>()->sizeDelta = {100, 40};
  auto* signaller = leaf->AddComponent<LayoutUpdaterSignaller>();
  panelObject->SetActive(true);
  inner->SetActive(true);
  tw.Step(3);
  EXPECT_FLOAT_EQ(panel->rect().height, 40);

  leaf->GetComponent<RectTransform>()->sizeDelta = {100, 90};
  tw.Step(3);
  EXPECT_FLOAT_EQ(panel->rect().height, 40);  // nobody asked
  signaller->TryUpdateLayout();
  // One request made on the leaf resizes the inner layout first and then the panel around it, so
  // both have 90 after two frames.
  tw.Step(2);
  EXPECT_FLOAT_EQ(innerRect->rect().height, 90);
  EXPECT_FLOAT_EQ(panel->rect().height, 90);
  (void)layout;
}

TEST_F(LayoutUpdateTest, TheExpanderChangesTheHeightOnlyWhenAsked) {
  auto* object = GameObject::Create("Expand");
  auto* rect = object->AddComponent<RectTransform>();
  rect->sizeDelta = {100, 100};
  auto* expander = object->AddComponent<TesmarGroup::Utiles::UI::ContentExpander>();
  expander->expandableHeight = 200;
  tw.Step(10);
  EXPECT_FLOAT_EQ(rect->rect().height, 100);
  expander->Expand(0.5f);
  EXPECT_FLOAT_EQ(rect->rect().height, 200);
  // The fraction applies to the height the object began with: 100 + 0.25 * 200 = 150, not 50 more
  // than the current 200.
  expander->Expand(0.25f);
  EXPECT_FLOAT_EQ(rect->rect().height, 150);
}

}  // namespace
