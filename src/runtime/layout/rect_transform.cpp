/*
 * Works out the rectangles of UI objects and the scale of their canvases on demand from anchors,
 * offsets and the current screen size. A size query uses the parent size cached on the rect when
 * there is one; otherwise it climbs through the parents until it reaches a root canvas or an
 * object without a parent, then applies anchors on the way back down. Screen pixels become canvas
 * units by dividing by the root canvas's scale factor. The setters here write only anchors, size
 * delta and anchored position, from which the rectangles are derived.
 */
#include "platform/engine/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/component_registry.h"
#include "platform/engine/process_state.h"
#include "runtime/layout/rect_math.h"
#include "runtime/layout/screen_size.h"

namespace engine {

namespace {
// Set by the host once its engine runs; read on the main thread only.
struct ScreenState {
  Vector2 size{1080, 1920};
  int sleepTimeout = SleepTimeout::SystemSetting;
};
// Returned by reference because the setters below assign through it.
Vector2& ScreenSize() { return ProcessState::Of<ScreenState>().size; }

// Size in its own units of the rectangle of `go` (which may have no rect transform).
Vector2 SizeOf(const GameObject* go);

// Calls SizeOf for the parent, which calls back here, so the two climb one level at a time. At the
// top the screen stands in for the parent: 1080 x 1920 pixels at scale 2 are 540 x 960 units.
Vector2 ParentSizeOf(const GameObject* go) {
  if (go->parent()) return SizeOf(go->parent());
  const Canvas* root = RootCanvasOf(*go);
  const float s = root ? root->scaleFactor() : 1.0f;
  return {ScreenSize().x / s, ScreenSize().y / s};
}

Vector2 SizeOf(const GameObject* go) {
  // A root canvas ends the climb and fills the screen, whatever its own anchors say.
  if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
    const float s = canvas->scaleFactor();
    return {ScreenSize().x / s, ScreenSize().y / s};
  }
  const Vector2 parent = ParentSizeOf(go);
  auto* r = go->GetComponent<RectTransform>();
  // An object without a rect transform is transparent to layout: its children see the
  // grandparent's size.
  if (!r) return parent;
  // The parent pivot passed here affects only Place's position, not its size, so a fixed centre
  // will do.
  return Place(*r, r->anchoredPosition, parent, {0.5f, 0.5f}).size;
}
}  // namespace

Vector2 ScreenPixels() { return ScreenSize(); }

Canvas* RootCanvasOf(const GameObject& object) {
  Canvas* root = nullptr;
  // Goes on to the top instead of stopping at the first canvas, so the outermost one wins.
  for (const GameObject* g = &object; g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) root = c;
  return root;
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// Moves the lower-left corner and leaves offsetMax where it was. With pivot 0.5, size delta 100
// and position 0, offsetMin is -50; setting -30 gives size delta 80 and position 10, and offsetMax
// is still 50.
void RectTransform::set_offsetMin(Vector2 value) {
  const Vector2 change = value - offsetMin();
  sizeDelta = sizeDelta - change;
  anchoredPosition = anchoredPosition + Vector2{change.x * (1 - pivot.x), change.y * (1 - pivot.y)};
}

void RectTransform::set_offsetMax(Vector2 value) {
  // Taken before either field is written, since offsetMax() reads both.
  const Vector2 change = value - offsetMax();
  sizeDelta = sizeDelta + change;
  anchoredPosition = anchoredPosition + Vector2{change.x * pivot.x, change.y * pivot.y};
}

Vector2 RectTransform::parentSize() const {
  Vector2 cached;
  if (RectTransformAccess::CachedParentSize(*this, cached)) return cached;
  return gameObject() ? ParentSizeOf(gameObject()) : ScreenSize();
}

// The origin is the pivot: a width of 200 with pivot 0.25 spans -50 to 150.
Rect RectTransform::rect() const {
  Vector2 size;
  Vector2 cached;
  if (RectTransformAccess::CachedParentSize(*this, cached))
    size = Place(*this, anchoredPosition, cached, {0.5f, 0.5f}).size;
  else
    size = gameObject() ? SizeOf(gameObject()) : sizeDelta;
  return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int a = static_cast<int>(axis);
  // Solves Place's size formula for sizeDelta. With a parent of 400 and anchors 0 to 0.5, a size
  // of 300 needs a delta of 100.
  sizeDelta[a] = size - parentSize()[a] * (anchorMax[a] - anchorMin[a]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  anchorMin[axis] = anchor;
  anchorMax[axis] = anchor;
  sizeDelta[axis] = size;
  // The pivot lies inside the rectangle, so its share of the size is added to the inset. For inset
  // 10, size 100 and pivot 0.5 the position is 60 from the bottom edge and -60 from the top.
  anchoredPosition[axis] = fromEnd ? -inset - size * (1 - pivot[axis]) : inset + size * pivot[axis];
}

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // Keeps zero and negative ratios away from the logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  // Averaged in log space, so that matching halfway between a twice-as-wide and a
  // half-as-high screen gives 1, not 1.25.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // With a screen twice as wide as the reference and equally high, a match of 0 gives 2, 1 gives
  // 1, and 0.5 gives about 1.41.
  return std::pow(2.0f, logWidth + (logHeight - logWidth) * m);
}

bool Canvas::isRootCanvas() const {
  // A canvas attached to no object counts as its own root.
  if (!gameObject()) return true;
  for (const GameObject* g = gameObject()->parent(); g; g = g->parent())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const { return gameObject() ? RootCanvasOf(*gameObject()) : const_cast<Canvas*>(this); }

// Nested canvases take their scale from the root's scaler. The result is always above zero, which
// the divisions in SizeOf and ParentSizeOf rely on.
float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (!root || !root->gameObject()) return 1.0f;
  auto* scaler = root->gameObject()->GetComponent<CanvasScaler>();
  if (!scaler || !scaler->isActiveAndEnabled()) return 1.0f;
  const float s = scaler->ScaleFactorFor(ScreenSize());
  return s > 0 ? s : 1.0f;
}

int Canvas::effectiveSortingOrder() const {
  // A nested canvas sorts by its root's order unless it overrides sorting.
  if (overrideSorting || isRootCanvas()) return sortingOrder;
  const Canvas* root = rootCanvas();
  return root ? root->sortingOrder : sortingOrder;
}

int Screen::width() { return static_cast<int>(ScreenSize().x); }
int Screen::height() { return static_cast<int>(ScreenSize().y); }
int Screen::sleepTimeout() { return ProcessState::Of<ScreenState>().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { ProcessState::Of<ScreenState>().sleepTimeout = value; }
void Screen::SetResolution(int width, int height, bool) {
  // Zero or negative sides become 1, so 0 x 600 is stored as 1 x 600. The last parameter is
  // ignored.
  ScreenSize() = {static_cast<float>(width > 0 ? width : 1), static_cast<float>(height > 0 ? height : 1)};
}

}  // namespace engine

namespace runtime {

// Writes the same state as Screen::SetResolution, so the later call wins.
void SetScreenSize(int width, int height) {
  engine::ScreenSize() = {static_cast<float>(width > 0 ? width : 1), static_cast<float>(height > 0 ? height : 1)};
}

}  // namespace runtime

namespace engine {

namespace {

// Registration happens as these references are initialised. The strings are the names the members
// are registered under, so renaming a member need not change its string.
const ComponentType& kRectTransform = RegisterComponent<RectTransform>("RectTransform")
                                          .Field("anchorMin", &RectTransform::anchorMin)
                                          .Field("anchorMax", &RectTransform::anchorMax)
                                          .Field("anchoredPosition", &RectTransform::anchoredPosition)
                                          .Field("sizeDelta", &RectTransform::sizeDelta)
                                          .Field("pivot", &RectTransform::pivot);

const ComponentType& kCanvas = RegisterComponent<Canvas>("Canvas")
                                   .Field("sortingOrder", &Canvas::sortingOrder)
                                   .Field("overrideSorting", &Canvas::overrideSorting);

const ComponentType& kCanvasScaler = RegisterComponent<CanvasScaler>("CanvasScaler")
                                         .Field("uiScaleMode", &CanvasScaler::uiScaleMode,
                                                {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                                 {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}})
                                         .Field("referenceResolution", &CanvasScaler::referenceResolution)
                                         .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
                                         .Field("scaleFactor", &CanvasScaler::scaleFactor);

}  // namespace

}  // namespace engine
