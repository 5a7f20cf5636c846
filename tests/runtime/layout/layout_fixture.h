/*
 * Gives layout tests a canvas to build on and a way to check results in screen pixels. SetUp makes
 * the screen 1080x1920 before the scene and canvas exist; a test then adds controls with Control
 * and passes their Screen rectangles to ExpectRect, which allows a difference of 0.001 per
 * component.
 */
#pragma once
// A loaded scene with a root canvas of the reference size on a screen of the test's choice.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/engine/layout.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "runtime/layout/screen_size.h"
#include "tests/support/world/test_world.h"

namespace layouttest {

using namespace engine;

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::SetScreenSize(1080, 1920);
    tw.LoadEmptyScene();
    canvasObject = GameObject::Create("Canvas");
    canvasObject->layer = Canvas::UILayer;
    canvasObject->AddComponent<RectTransform>();
    canvas = canvasObject->AddComponent<Canvas>();
    scaler = canvasObject->AddComponent<CanvasScaler>();
  }
  // The screen size is set through a free function and outlasts the fixture object, so a test that
  // changed it would pass its size on to later tests.
  void TearDown() override { runtime::SetScreenSize(1080, 1920); }

  // A control under `parent` with its anchors, pivot, position and size.
  RectTransform* Control(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                         Vector2 pivot, Vector2 anchored, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = anchored;
    r->sizeDelta = size;
    return r;
  }
  static Rect Screen(const RectTransform* r) { return ui::ScreenRectOf(*r->gameObject()); }

  testkit::TestWorld tw;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
};

// `what` names the failing case when the check runs in a loop.
inline void ExpectRect(Rect actual, Rect expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
  EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

}  // namespace layouttest
