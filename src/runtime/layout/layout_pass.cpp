// The layout pass: for each UI tree, calculations children first and placements parents first
// (horizontal, then vertical), then every rect transform's local position from its anchors.
#include <vector>

#include "platform/engine/layout.h"
#include "platform/engine/scene.h"
#include "platform/screen_rects.h"
#include "runtime/layout/rect_math.h"

namespace engine {

namespace {

bool Live(const Component& c) { return !c.IsDestroyRequested() && c.isActiveAndEnabled(); }

template <class Action>
void Calculate(GameObject* go, Action action) {
  if (!go->activeInHierarchy()) return;
  for (size_t i = 0; i < go->children().size(); ++i) Calculate(go->children()[i].get(), action);
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (auto* e = dynamic_cast<ILayoutElement*>(c); e && Live(*c)) action(*e);
  }
}

template <class Action>
void Control(GameObject* go, Action action) {
  if (!go->activeInHierarchy()) return;
  // Fitters size their own object before its groups place the children.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (auto* s = dynamic_cast<ILayoutSelfController*>(c); s && Live(*c)) action(*s);
  }
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    auto* l = dynamic_cast<ILayoutController*>(c);
    if (l && !dynamic_cast<ILayoutSelfController*>(c) && Live(*c)) action(*l);
  }
  for (size_t i = 0; i < go->children().size(); ++i) Control(go->children()[i].get(), action);
}

// Writes the local positions of the tree at `go`, whose parent's rectangle has `parentSize`
// with its pivot at `parentPivot` (the screen: size in canvas units, pivot at the corner).
void Place(GameObject* go, Vector2 parentSize, Vector2 parentPivot) {
  Vector2 size = parentSize, pivot = parentPivot;
  auto* r = go->GetComponent<RectTransform>();
  if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
    const float s = canvas->scaleFactor();
    const Vector2 screen = ScreenPixels();
    size = {screen.x / s, screen.y / s};
    pivot = r ? r->pivot : Vector2{0.5f, 0.5f};
    if (!go->parent()) {
      // A screen-space canvas: world units are screen pixels, y upwards.
      go->localPosition = {screen.x * pivot.x, screen.y * pivot.y, go->localPosition.z};
      go->localScale = {s, s, 1};
    }
    if (r) {
      RectTransformAccess::placedLocal(*r) = go->localPosition;
      RectTransformAccess::placed(*r) = true;
    }
  } else if (r) {
    r->anchoredPosition = RectTransformAccess::EffectiveAnchoredPosition(*r);
    const Placement p = engine::Place(*r, r->anchoredPosition, parentSize, parentPivot);
    go->localPosition.x = p.pivotPos.x;
    go->localPosition.y = p.pivotPos.y;
    RectTransformAccess::placedLocal(*r) = go->localPosition;
    RectTransformAccess::placed(*r) = true;
    size = p.size;
    pivot = r->pivot;
  }
  for (size_t i = 0; i < go->children().size(); ++i) Place(go->children()[i].get(), size, pivot);
}

Vector2 ScreenUnitsFor(const GameObject& go) {
  const Canvas* root = RootCanvasOf(go);
  const float s = root ? root->scaleFactor() : 1.0f;
  const Vector2 screen = ScreenPixels();
  return {screen.x / s, screen.y / s};
}

void LayoutTree(GameObject* top) {
  Calculate(top, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
  Control(top, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  Calculate(top, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
  Control(top, [](ILayoutController& c) { c.SetLayoutVertical(); });
  // The parent's rectangle: the screen at the top, else the parent's own.
  if (!top->parent()) {
    Place(top, ScreenUnitsFor(*top), {0, 0});
    return;
  }
  GameObject* parent = top->parent();
  Vector2 pivot{0.5f, 0.5f};
  Vector2 size = ScreenUnitsFor(*top);
  if (auto* pr = parent->GetComponent<RectTransform>()) {
    const Rect rect = pr->rect();
    size = {rect.width, rect.height};
    pivot = pr->pivot;
  }
  Place(top, size, pivot);
}

bool IsUiNode(const GameObject& go) { return go.GetComponent<RectTransform>() || go.GetComponent<Canvas>(); }

void VisitForTrees(GameObject* go) {
  if (!go->activeInHierarchy()) return;
  if (IsUiNode(*go)) {
    LayoutTree(go);
    return;
  }
  for (size_t i = 0; i < go->children().size(); ++i) VisitForTrees(go->children()[i].get());
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  if (rect.gameObject()) LayoutTree(rect.gameObject());
}

void Canvas::ForceUpdateCanvases() {
  for (Scene* scene : SceneManager::loadedScenes())
    for (size_t i = 0; i < scene->rootObjects().size(); ++i) VisitForTrees(scene->rootObjects()[i].get());
}

void Canvas::LateUpdate() {
  if (!gameObject() || !isRootCanvas()) return;
  // The top of this UI tree: the highest ancestor that is still part of it.
  GameObject* top = gameObject();
  while (top->parent() && IsUiNode(*top->parent())) top = top->parent();
  LayoutTree(top);
}

}  // namespace engine

namespace ui {

engine::Rect ScreenRectOf(const engine::GameObject& object) {
  using namespace engine;
  std::vector<const GameObject*> chain;
  for (const GameObject* g = &object; g; g = g->parent()) chain.push_back(g);
  const Vector2 screen = ScreenPixels();
  Rect p{0, 0, screen.x, screen.y};  // pixels, y upwards
  Vector2 scale{1, 1};
  bool inTree = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject* go = *it;
    if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
      p = {0, 0, screen.x, screen.y};
      const float s = canvas->scaleFactor();
      scale = {s, s};
      inTree = true;
      continue;
    }
    auto* r = go->GetComponent<RectTransform>();
    if (!r) continue;
    if (!inTree) {
      // A tree without a canvas: one unit per pixel.
      inTree = true;
      scale = {1, 1};
    }
    const Vector2 anchored = RectTransformAccess::EffectiveAnchoredPosition(*r);
    const Vector2 parentUnits{p.width / scale.x, p.height / scale.y};
    const float refX = r->anchorMin.x + (r->anchorMax.x - r->anchorMin.x) * r->pivot.x;
    const float refY = r->anchorMin.y + (r->anchorMax.y - r->anchorMin.y) * r->pivot.y;
    const Vector2 pivotPx{p.x + p.width * refX + anchored.x * scale.x, p.y + p.height * refY + anchored.y * scale.y};
    const Vector2 own{go->localScale.x, go->localScale.y};
    const float w = (parentUnits.x * (r->anchorMax.x - r->anchorMin.x) + r->sizeDelta.x) * scale.x * own.x;
    const float h = (parentUnits.y * (r->anchorMax.y - r->anchorMin.y) + r->sizeDelta.y) * scale.y * own.y;
    p = {pivotPx.x - w * r->pivot.x, pivotPx.y - h * r->pivot.y, w, h};
    scale = {scale.x * own.x, scale.y * own.y};
  }
  return {p.x, screen.y - (p.y + p.height), p.width, p.height};
}

void LayoutNow() { engine::Canvas::ForceUpdateCanvases(); }

}  // namespace ui
