#pragma once
// The arithmetic of rect transforms, shared by the layout pass and the on-demand queries so
// both give the same rectangles.
#include <memory>
#include <vector>

#include "platform/engine/rect_transform.h"

namespace engine {

// Private state of a rect transform that the runtime reads and writes.
struct RectTransformAccess {
  static std::shared_ptr<void>& cache(Canvas& c) { return c._layoutCache; }
  static unsigned& sizeStamp(RectTransform& r) { return r._sizeStamp; }
  static Vector2& cachedParentSize(RectTransform& r) { return r._parentSize; }
  static unsigned& layoutStamp(RectTransform& r, int axis) { return r._layoutStamp[axis]; }
  static float* layoutValues(RectTransform& r, int axis) { return r._layout[axis]; }
  static const float* layoutValues(const RectTransform& r, int axis) { return r._layout[axis]; }
  static unsigned layoutStamp(const RectTransform& r, int axis) { return r._layoutStamp[axis]; }
  static int& node(RectTransform& r) { return r._node; }
  static int node(const RectTransform& r) { return r._node; }
  // The parent size the running pass gave, when it is current.
  static bool CachedParentSize(const RectTransform& r, Vector2& out);
  static Vector3& placedLocal(RectTransform& r) { return r._placedLocal; }
  static bool& placed(RectTransform& r) { return r._placed; }
  // The anchored position with any move of the object since the last pass folded in.
  static Vector2 EffectiveAnchoredPosition(const RectTransform& r) {
    Vector2 p = r.anchoredPosition;
    if (r._placed && r.gameObject()) {
      const Vector3& now = r.gameObject()->localPosition;
      p.x += now.x - r._placedLocal.x;
      p.y += now.y - r._placedLocal.y;
    }
    return p;
  }
};

struct Placement {
  Vector2 size;      // in the parent's units
  Vector2 pivotPos;  // the pivot relative to the parent's pivot, in the parent's units
};

// `parentSize` and `parentPivot` describe the parent's rectangle (origin at its pivot).
inline Placement Place(const RectTransform& r, Vector2 anchored, Vector2 parentSize, Vector2 parentPivot) {
  Placement p;
  p.size.x = parentSize.x * (r.anchorMax.x - r.anchorMin.x) + r.sizeDelta.x;
  p.size.y = parentSize.y * (r.anchorMax.y - r.anchorMin.y) + r.sizeDelta.y;
  const float refX = r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x;
  const float refY = r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y;
  p.pivotPos.x = parentSize.x * (refX - parentPivot.x) + anchored.x;
  p.pivotPos.y = parentSize.y * (refY - parentPivot.y) + anchored.y;
  return p;
}

// Stamps of the running layout pass: 0 outside a pass. Sizes hold within one placement
// phase; layout values within one pass.
struct PassStamps {
  unsigned size = 0;
  unsigned layout = 0;
  const void* tree = nullptr;  // the flattened tree being laid out
};
extern PassStamps g_pass;  // main thread only, like the layout itself
inline PassStamps& CurrentPass() { return g_pass; }

// The children a group lays out, from the running pass's copy of the tree: active, with a rect
// transform, not ignoring layout. False when `go` is not in the pass (the caller looks itself).
bool PassRectChildren(const GameObject& go, std::vector<RectTransform*>& out);

// The screen in pixels, y upwards.
Vector2 ScreenPixels();
// The canvas at the root of the object's UI tree, if any.
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace engine
