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
  static bool& sizeKnown(RectTransform& r) { return r._sizeKnown; }
  static Vector2& cachedParentSize(RectTransform& r) { return r._parentSize; }
  static bool& layoutKnown(RectTransform& r, int axis) { return r._layoutKnown[axis]; }
  static float* layoutValues(RectTransform& r, int axis) { return r._layout[axis]; }
  static const float* layoutValues(const RectTransform& r, int axis) { return r._layout[axis]; }
  static bool layoutKnown(const RectTransform& r, int axis) { return r._layoutKnown[axis]; }
  static int& node(RectTransform& r) { return r._node; }
  static const void*& tree(RectTransform& r) { return r._tree; }
  static const void* tree(const RectTransform& r) { return r._tree; }
  // The parent size the running pass gave, when it knows one.
  static bool CachedParentSize(const RectTransform& r, Vector2& out) {
    if (!r._sizeKnown) return false;
    out = r._parentSize;
    return true;
  }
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

// The children a group lays out, from the running pass's copy of the tree: active, with a rect
// transform, not ignoring layout. False when `go` is in no running pass (the caller looks).
bool PassRectChildren(const GameObject& go, std::vector<RectTransform*>& out);

// The screen in pixels, y upwards.
Vector2 ScreenPixels();
// The canvas at the root of the object's UI tree, if any.
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace engine
