#pragma once
// Rectangles of the UI: a rect transform places its object inside its parent's rectangle by
// anchors, pivot, anchored position and size; a canvas is the root of such a tree and maps
// its units to screen pixels through a scaler. The runtime's layout pass computes every rect,
// so a headless run, a test and a window agree on them.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/geometry.h"

namespace engine {

// Aligned to a cache line: the layout pass compares its fields with the last pass's on every
// frame, and they then sit in one line.
class alignas(64) RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  // Anchors as fractions of the parent's rectangle, y upwards; equal anchors keep a fixed size.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  // The pivot's offset from the point the anchors give for it.
  Vector2 anchoredPosition;
  // The size beyond the anchors' span (the size itself when the anchors meet).
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  // Corners relative to the anchors: lower-left and upper-right.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void set_offsetMin(Vector2 value);
  void set_offsetMax(Vector2 value);

  // The rectangle in its own space, origin at the pivot, from the parent's current size.
  Rect rect() const;
  // The parent's rectangle size, or the screen's (in canvas units) at the top of the tree.
  Vector2 parentSize() const;
  // Keeps the anchors and makes the size along `axis` equal to `size`.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one edge of the parent and sets the distance from it and the size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

 private:
  friend struct RectTransformAccess;
  // Where the layout pass last put the object, to notice code that moved it since.
  Vector3 _placedLocal;
  bool _placed = false;
  // Values the running layout pass already knows; it clears the marks when it ends.
  bool _sizeKnown = false;
  bool _layoutKnown[2] = {false, false};
  Vector2 _parentSize;
  float _layout[2][3] = {};     // per axis: min, preferred, flexible
  const void* _tree = nullptr;  // the pass's copy of the tree, and its place there
  int _node = -1;
};

// Scales a canvas's units to the screen: with the screen-size mode a canvas designed for
// `referenceResolution` fills any screen, matching its width (0), its height (1) or between.
class CanvasScaler final : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // the constant mode's factor

  float ScaleFactorFor(Vector2 screen) const;
};

// The root of a UI tree (on the UI layer). A root canvas covers the screen: its size in
// canvas units is the screen's size divided by its scale factor.
class Canvas final : public Component {
 public:
  static constexpr int UILayer = 5;

  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas with its own order

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Screen pixels per canvas unit, from the root canvas's scaler (1 without one).
  float scaleFactor() const;
  // The order among canvases: the root's, or its own when it overrides sorting.
  int effectiveSortingOrder() const;

  // Lays out every UI tree of the loaded scenes now.
  static void ForceUpdateCanvases();

  // A root canvas lays out its tree after the frame's late updates.
  void LateUpdate() override;

 private:
  friend struct RectTransformAccess;
  std::shared_ptr<void> _layoutCache;  // the runtime's flattened copy of the tree
};

// Screen points and rect transforms (screen points from the bottom-left corner, as input gives).
class RectTransformUtility {
 public:
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
  // The point in the rect's own space (origin at its pivot, y upwards); false when the rect has
  // no area on the screen.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
};

// The screen in pixels. The host sets its size; it starts at 1080 x 1920.
class Screen {
 public:
  static int width();
  static int height();
  // The rendering resolution (each at least 1); the device's screen keeps its shape.
  static void SetResolution(int width, int height, bool fullScreen);
  // Seconds without input before the display sleeps; SleepTimeout values for the system's
  // setting or never.
  static int sleepTimeout();
  static void SetSleepTimeout(int value);
};

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

}  // namespace engine
