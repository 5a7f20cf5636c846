// The layout pass: for each UI tree, calculations children first and placements parents first
// (horizontal, then vertical), then every rect transform's local position from its anchors.
// A root canvas keeps its tree flattened (flat_tree.h) while the hierarchy's generation stays
// the same, and the flat pass redoes only what changed since the last one. A tree with a layout
// component of another kind is laid out by the components' own calculations, from a copy of the
// tree checked against it on every pass: a pass that finds the values the last one left (rects,
// layout settings, contents) has nothing to do.
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "platform/engine/layout.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "runtime/layout/flat_tree.h"
#include "runtime/layout/layout_from_scratch.h"
#include "runtime/layout/rect_math.h"
#include "runtime/layout/text_metrics.h"

namespace engine {

namespace {

bool Live(const Component& c) { return c.isActiveAndEnabled(); }

enum class Content : uint8_t { None, Image, RawImage, Text };

struct Node {
  GameObject* go = nullptr;
  RectTransform* rect = nullptr;
  bool rootCanvas = false;
  bool active = false;
  int end = 0;  // one past the last node of its subtree
  int parent = -1;
  uint32_t elements = 0, elementCount = 0;
  uint32_t selfControllers = 0, selfCount = 0;
  uint32_t controllers = 0, controllerCount = 0;
  uint32_t ignorers = 0, ignorerCount = 0;
  Content content = Content::None;
  Component* contentComponent = nullptr;
  // What the tree looked like, to notice changes.
  size_t childCount = 0, componentCount = 0;
  uint64_t lastComponentId = 0;
};

struct Tree {
  std::vector<Node> nodes;
  std::vector<std::pair<ILayoutElement*, Component*>> elements;
  std::vector<const LayoutElement*> plainElements;  // per element: itself when a LayoutElement, read directly
  std::vector<std::pair<ILayoutController*, Component*>> controllers;  // self controllers, then groups
  std::vector<LayoutElement*> ignorers;  // the layout elements, which may ask to be left out
  // Which elements, controllers and contents take part, read once at the start of a pass.
  std::vector<uint8_t> elementLive, controllerLive, contentLive;
  // Each node's size and pivot in the phase running, parents before children.
  std::vector<Vector2> sizes, pivots;
  // What the last pass left, and this pass's look at the same values.
  LayoutInputs leftRects, leftSettings, nowRects, nowSettings;
  bool leftKnown = false;
};

void SnapshotLive(Tree& tree) {
  tree.elementLive.resize(tree.elements.size());
  for (size_t i = 0; i < tree.elements.size(); ++i) tree.elementLive[i] = Live(*tree.elements[i].second);
  tree.controllerLive.resize(tree.controllers.size());
  for (size_t i = 0; i < tree.controllers.size(); ++i) tree.controllerLive[i] = Live(*tree.controllers[i].second);
  tree.contentLive.resize(tree.nodes.size());
  for (size_t i = 0; i < tree.nodes.size(); ++i)
    tree.contentLive[i] = tree.nodes[i].contentComponent && Live(*tree.nodes[i].contentComponent);
}

uint64_t LastComponentId(const GameObject& go) {
  return go.components().empty() ? 0 : go.components().back()->GetInstanceID();
}

void Build(Tree& tree, GameObject* go, int parent) {
  const int index = static_cast<int>(tree.nodes.size());
  tree.nodes.emplace_back();
  {
    Node& n = tree.nodes.back();
    n.go = go;
    n.parent = parent;
    n.active = go->activeInHierarchy();
    n.childCount = go->children().size();
    n.componentCount = go->components().size();
    n.lastComponentId = LastComponentId(*go);
    n.elements = static_cast<uint32_t>(tree.elements.size());
    n.ignorers = static_cast<uint32_t>(tree.ignorers.size());
    for (auto& owned : go->components()) {
      Component* c = owned.get();
      if (auto* r = dynamic_cast<RectTransform*>(c)) n.rect = r;
      if (auto* canvas = dynamic_cast<Canvas*>(c)) n.rootCanvas = n.rootCanvas || canvas->isRootCanvas();
      if (auto* e = dynamic_cast<ILayoutElement*>(c)) {
        tree.elements.emplace_back(e, c);
        tree.plainElements.push_back(dynamic_cast<const LayoutElement*>(c));
      }
      if (auto* le = dynamic_cast<LayoutElement*>(c)) tree.ignorers.push_back(le);
      if (n.content == Content::None) {
        if (dynamic_cast<Image*>(c))
          n.content = Content::Image;
        else if (dynamic_cast<RawImage*>(c))
          n.content = Content::RawImage;
        else if (dynamic_cast<Text*>(c))
          n.content = Content::Text;
        if (n.content != Content::None) n.contentComponent = c;
      }
    }
    n.elementCount = static_cast<uint32_t>(tree.elements.size()) - n.elements;
    n.ignorerCount = static_cast<uint32_t>(tree.ignorers.size()) - n.ignorers;
    n.selfControllers = static_cast<uint32_t>(tree.controllers.size());
    for (auto& owned : go->components())
      if (auto* s = dynamic_cast<ILayoutSelfController*>(owned.get())) tree.controllers.emplace_back(s, owned.get());
    n.selfCount = static_cast<uint32_t>(tree.controllers.size()) - n.selfControllers;
    n.controllers = static_cast<uint32_t>(tree.controllers.size());
    for (auto& owned : go->components())
      if (auto* l = dynamic_cast<ILayoutController*>(owned.get()); l && !dynamic_cast<ILayoutSelfController*>(l))
        tree.controllers.emplace_back(l, owned.get());
    n.controllerCount = static_cast<uint32_t>(tree.controllers.size()) - n.controllers;
  }
  for (size_t i = 0; i < go->children().size(); ++i) Build(tree, go->children()[i].get(), index);
  tree.nodes[index].end = static_cast<int>(tree.nodes.size());
}

// Whether the tree still has the objects, components and active states it was built from.
bool Matches(const Tree& tree, const GameObject* go, size_t& index) {
  if (index >= tree.nodes.size()) return false;
  const Node& n = tree.nodes[index++];
  if (n.go != go || n.childCount != go->children().size() || n.componentCount != go->components().size() ||
      n.lastComponentId != LastComponentId(*go) || n.active != go->activeInHierarchy())
    return false;
  for (size_t i = 0; i < go->children().size(); ++i)
    if (!Matches(tree, go->children()[i].get(), index)) return false;
  return true;
}

// What a picture or a label asks for: its content's size, at the lowest priority.
float ContentValue(const Node& n, bool live, int property, int axis) {
  if (n.content == Content::None || property == 2 || !live) return -1;
  if (property == 0) return 0;
  switch (n.content) {
    case Content::Image: {
      auto* image = static_cast<Image*>(n.contentComponent);
      return image->sprite ? (axis == 0 ? image->sprite->rect.width : image->sprite->rect.height) : 0;
    }
    case Content::RawImage: {
      auto* raw = static_cast<RawImage*>(n.contentComponent);
      return raw->texture ? static_cast<float>(axis == 0 ? raw->texture->width() : raw->texture->height()) : 0;
    }
    case Content::Text: {
      auto* text = static_cast<Text*>(n.contentComponent);
      const float wrap = (axis == 1 && n.rect) ? n.rect->rect().width : 0;
      const Vector2 size = runtime::PreferredTextSize(text->text, text->richText, text->fontSize, wrap);
      return axis == 0 ? size.x : size.y;
    }
    default: return -1;
  }
}

// The same aggregate as LayoutUtility's, from the node's known components.
void Aggregate(const Tree& tree, size_t index, int axis) {
  const Node& n = tree.nodes[index];
  if (!n.rect) return;
  float value[3] = {0, 0, 0};
  int maxPriority[3];
  for (int& p : maxPriority) p = std::numeric_limits<int>::min();
  auto consider = [&](int property, float v, int priority) {
    if (v < 0 || priority < maxPriority[property]) return;
    if (priority > maxPriority[property]) {
      value[property] = v;
      maxPriority[property] = priority;
    } else if (v > value[property]) {
      value[property] = v;
    }
  };
  for (uint32_t i = n.elements; i < n.elements + n.elementCount; ++i) {
    if (!tree.elementLive[i]) continue;
    if (const LayoutElement* plain = tree.plainElements[i]) {
      consider(0, axis == 0 ? plain->minWidth : plain->minHeight, plain->priority);
      consider(1, axis == 0 ? plain->preferredWidth : plain->preferredHeight, plain->priority);
      consider(2, axis == 0 ? plain->flexibleWidth : plain->flexibleHeight, plain->priority);
      continue;
    }
    const ILayoutElement* e = tree.elements[i].first;
    const int priority = e->layoutPriority();
    consider(0, e->minSize(axis), priority);
    consider(1, e->preferredSize(axis), priority);
    consider(2, e->flexibleSize(axis), priority);
  }
  if (n.content != Content::None && tree.contentLive[index]) {
    consider(0, 0, 0);
    consider(1, ContentValue(n, true, 1, axis), 0);
  }
  float* out = RectTransformAccess::layoutValues(*n.rect, axis);
  out[0] = value[0];
  out[1] = value[1];
  out[2] = value[2];
  RectTransformAccess::layoutKnown(*n.rect, axis) = true;
}

bool Ignores(const Tree& tree, const Node& n) {
  for (uint32_t k = n.ignorers; k < n.ignorers + n.ignorerCount; ++k)
    if (tree.ignorers[k]->ignoreLayout && Live(*tree.ignorers[k])) return true;
  return false;
}

void Calculate(Tree& tree, int axis) {
  // Children come after their parent: walking backwards visits every child before it.
  for (int i = static_cast<int>(tree.nodes.size()) - 1; i >= 0; --i) {
    const Node& n = tree.nodes[i];
    if (!n.active) continue;
    for (uint32_t k = n.elements; k < n.elements + n.elementCount; ++k) {
      // A layout element only states sizes: nothing to calculate.
      if (!tree.elementLive[k] || tree.plainElements[k]) continue;
      ILayoutElement* e = tree.elements[k].first;
      if (axis == 0)
        e->CalculateLayoutInputHorizontal();
      else
        e->CalculateLayoutInputVertical();
    }
    Aggregate(tree, static_cast<size_t>(i), axis);
  }
}

// The size of node `i`'s rectangle, from its parent's size this phase.
Vector2 OwnSize(const Node& n, Vector2 parentSize) {
  if (n.rootCanvas) {
    const Canvas* canvas = n.go->GetComponent<Canvas>();
    const float s = canvas ? canvas->scaleFactor() : 1.0f;
    const Vector2 screen = ScreenPixels();
    return {screen.x / s, screen.y / s};
  }
  if (!n.rect) return parentSize;
  return Place(*n.rect, n.rect->anchoredPosition, parentSize, {0.5f, 0.5f}).size;
}

using flat::TopParent;

void Control(Tree& tree, int axis, Vector2 topParentSize, std::vector<Vector2>& sizes) {
  // Sizes of the phase before no longer hold.
  for (const Node& n : tree.nodes)
    if (n.rect) RectTransformAccess::sizeKnown(*n.rect) = false;
  sizes.resize(tree.nodes.size());
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const Node& n = tree.nodes[i];
    if (!n.active) {
      i = static_cast<size_t>(n.end) - 1;
      continue;
    }
    const Vector2 parentSize = n.parent < 0 ? topParentSize : sizes[n.parent];
    if (n.rect) {
      RectTransformAccess::cachedParentSize(*n.rect) = parentSize;
      RectTransformAccess::sizeKnown(*n.rect) = true;
    }
    // Fitters size their own object before its groups place the children.
    for (uint32_t k = n.selfControllers; k < n.controllers + n.controllerCount; ++k) {
      if (!tree.controllerLive[k]) continue;
      ILayoutController* c = tree.controllers[k].first;
      if (axis == 0)
        c->SetLayoutHorizontal();
      else
        c->SetLayoutVertical();
    }
    sizes[i] = OwnSize(n, parentSize);
  }
}

// Writes the local positions, from the parent's rectangle of the top (`topSize`, `topPivot`).
void PlaceAll(Tree& tree, Vector2 topSize, Vector2 topPivot, std::vector<Vector2>& sizes,
              std::vector<Vector2>& pivots) {
  sizes.resize(tree.nodes.size());
  pivots.resize(tree.nodes.size());
  const Vector2 screen = ScreenPixels();
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const Node& n = tree.nodes[i];
    const Vector2 parentSize = n.parent < 0 ? topSize : sizes[n.parent];
    const Vector2 parentPivot = n.parent < 0 ? topPivot : pivots[n.parent];
    GameObject* go = n.go;
    RectTransform* r = n.rect;
    Vector2 size = parentSize, pivot = parentPivot;
    if (n.rootCanvas) {
      const Canvas* canvas = go->GetComponent<Canvas>();
      const float s = canvas ? canvas->scaleFactor() : 1.0f;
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
      const Placement p = Place(*r, r->anchoredPosition, parentSize, parentPivot);
      go->localPosition.x = p.pivotPos.x;
      go->localPosition.y = p.pivotPos.y;
      RectTransformAccess::placedLocal(*r) = go->localPosition;
      RectTransformAccess::placed(*r) = true;
      size = p.size;
      pivot = r->pivot;
    }
    sizes[i] = size;
    pivots[i] = pivot;
  }
}

// `liveKnown`: the settings were just gathered, and with them which components take part.
void LayoutTree(Tree& tree, bool liveKnown) {
  GameObject* top = tree.nodes.front().go;
  for (size_t i = 0; i < tree.nodes.size(); ++i)
    if (RectTransform* r = tree.nodes[i].rect) {
      RectTransformAccess::node(*r) = static_cast<int>(i);
      RectTransformAccess::tree(*r) = &tree;
      RectTransformAccess::layoutKnown(*r, 0) = RectTransformAccess::layoutKnown(*r, 1) = false;
      RectTransformAccess::sizeKnown(*r) = false;
    }
  if (!liveKnown) SnapshotLive(tree);
  Vector2 topSize, topPivot;
  TopParent(*top, topSize, topPivot);
  Calculate(tree, 0);
  Control(tree, 0, topSize, tree.sizes);
  Calculate(tree, 1);
  Control(tree, 1, topSize, tree.sizes);
  PlaceAll(tree, topSize, topPivot, tree.sizes, tree.pivots);
  // Outside a pass every query computes afresh.
  for (const Node& n : tree.nodes)
    if (RectTransform* r = n.rect) {
      RectTransformAccess::tree(*r) = nullptr;
      RectTransformAccess::layoutKnown(*r, 0) = RectTransformAccess::layoutKnown(*r, 1) = false;
      RectTransformAccess::sizeKnown(*r) = false;
    }
}

// Where the tree's rects stand: what the pass writes, and what code may have moved since.
void GatherRects(const Tree& tree, LayoutInputs& out) {
  out.Clear();
  Vector2 topSize, topPivot;
  TopParent(*tree.nodes.front().go, topSize, topPivot);
  out.Add(topSize);
  out.Add(topPivot);
  out.Add(ScreenPixels());
  for (const Node& n : tree.nodes) {
    const RectTransform* r = n.rect;
    if (!r) continue;
    out.Add(r->anchorMin);
    out.Add(r->anchorMax);
    out.Add(r->anchoredPosition);
    out.Add(r->sizeDelta);
    out.Add(r->pivot);
    out.Add(n.go->localPosition.x);
    out.Add(n.go->localPosition.y);
  }
}

// What the layout follows from besides the rects (which components take part, their settings,
// the contents' sizes), which the pass itself never changes; false when a component cannot say.
// Takes the pass's look at which components take part on the way (see SnapshotLive).
bool GatherSettings(Tree& tree, LayoutInputs& out) {
  out.Clear();
  tree.elementLive.assign(tree.elements.size(), 0);
  tree.controllerLive.assign(tree.controllers.size(), 0);
  tree.contentLive.assign(tree.nodes.size(), 0);
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const Node& n = tree.nodes[i];
    // Nothing of an inactive object takes part (the tree's check saw it inactive).
    if (!n.active) continue;
    if (n.rootCanvas) {
      const Canvas* canvas = n.go->GetComponent<Canvas>();
      out.Add(canvas ? canvas->scaleFactor() : 1.0f);
    }
    for (uint32_t k = n.elements; k < n.elements + n.elementCount; ++k) {
      const bool live = (tree.elementLive[k] = Live(*tree.elements[k].second));
      out.Add(live);
      if (live && !tree.elements[k].first->AppendLayoutInputs(out)) return false;
    }
    for (uint32_t k = n.selfControllers; k < n.controllers + n.controllerCount; ++k) {
      const bool live = (tree.controllerLive[k] = Live(*tree.controllers[k].second));
      out.Add(live);
      if (live && !tree.controllers[k].first->AppendLayoutInputs(out)) return false;
    }
    // The layout elements that may ask to be left out are among the elements above.
    if (n.content == Content::None) continue;
    out.Add(static_cast<bool>((tree.contentLive[i] = Live(*n.contentComponent))));
    switch (n.content) {
      case Content::Image: {
        const SpritePtr& sprite = static_cast<const Image*>(n.contentComponent)->sprite;
        out.Add(static_cast<const void*>(sprite.get()));
        if (sprite) out.Add(Vector2{sprite->rect.width, sprite->rect.height});
        break;
      }
      case Content::RawImage: {
        const TexturePtr& texture = static_cast<const RawImage*>(n.contentComponent)->texture;
        out.Add(static_cast<const void*>(texture.get()));
        if (texture) {
          out.Add(texture->width());
          out.Add(texture->height());
        }
        break;
      }
      case Content::Text: {
        const auto* text = static_cast<const Text*>(n.contentComponent);
        out.AddBits(std::hash<std::string>{}(text->text));
        out.Add(text->fontSize);
        out.Add(text->richText);
        break;
      }
      default: break;
    }
  }
  return true;
}

// A tree with a layout component the flat pass does not know: the components calculate.
void LayoutByComponents(GameObject* top, std::shared_ptr<Tree>* cache) {
  std::shared_ptr<Tree> tree = cache ? *cache : nullptr;
  size_t index = 0;
  if (!tree || !Matches(*tree, top, index) || index != tree->nodes.size()) {
    tree = std::make_shared<Tree>();
    Build(*tree, top, -1);
    if (cache) *cache = tree;
  } else if (tree->leftKnown) {
    GatherRects(*tree, tree->nowRects);
    if (tree->nowRects == tree->leftRects) {
      const bool settingsKnown = GatherSettings(*tree, tree->nowSettings);
      if (settingsKnown && tree->nowSettings == tree->leftSettings) return;
      // The settings this pass reads are those it leaves.
      std::swap(tree->leftSettings, tree->nowSettings);
      LayoutTree(*tree, settingsKnown);
      GatherRects(*tree, tree->leftRects);
      tree->leftKnown = settingsKnown;
      return;
    }
  }
  const bool settingsKnown = GatherSettings(*tree, tree->leftSettings);
  LayoutTree(*tree, settingsKnown);
  GatherRects(*tree, tree->leftRects);
  // Only a cached tree is met again.
  tree->leftKnown = cache && settingsKnown;
}

// What a root canvas keeps of its tree between passes.
struct CanvasLayout {
  GameObject* top = nullptr;
  uint64_t generation = 0;
  std::vector<uintptr_t> shape, shapeNow;
  std::unique_ptr<flat::FlatTree> flat;  // null when the components calculate
  std::shared_ptr<Tree> components;
};

void LayoutObject(GameObject* top) {
  Canvas* canvas = top->GetComponent<Canvas>();
  if (!canvas) {
    LayoutByComponents(top, nullptr);
    return;
  }
  std::shared_ptr<void>& slot = RectTransformAccess::cache(*canvas);
  if (!slot) slot = std::make_shared<CanvasLayout>();
  auto* layout = static_cast<CanvasLayout*>(slot.get());
  const uint64_t generation = HierarchyGeneration();
  if (layout->top != top || layout->generation != generation) {
    // Something changed somewhere: this tree is built again only when its own shape did.
    layout->shapeNow.clear();
    flat::ShapeOf(*top, layout->shapeNow);
    if (layout->top != top || layout->shapeNow != layout->shape) {
      layout->flat = flat::BuildFlatTree(*top);
      std::swap(layout->shape, layout->shapeNow);
    } else if (layout->flat) {
      layout->flat->rescale = true;
    }
    layout->top = top;
    layout->generation = generation;
  }
  if (layout->flat)
    flat::RunFlatPass(*layout->flat);
  else
    LayoutByComponents(top, &layout->components);
}

bool IsUiNode(const GameObject& go) { return go.GetComponent<RectTransform>() || go.GetComponent<Canvas>(); }

void VisitForTrees(GameObject* go) {
  if (!go->activeInHierarchy()) return;
  if (IsUiNode(*go)) {
    LayoutObject(go);
    return;
  }
  for (size_t i = 0; i < go->children().size(); ++i) VisitForTrees(go->children()[i].get());
}

}  // namespace

bool PassRectChildren(const GameObject& go, std::vector<RectTransform*>& out) {
  auto* r = go.GetComponent<RectTransform>();
  const Tree* tree = r ? static_cast<const Tree*>(RectTransformAccess::tree(*r)) : nullptr;
  if (!tree) return false;
  const int index = RectTransformAccess::node(*r);
  if (index < 0 || index >= static_cast<int>(tree->nodes.size()) || tree->nodes[index].go != &go) return false;
  const Node& n = tree->nodes[index];
  for (int child = index + 1; child < n.end; child = tree->nodes[child].end) {
    const Node& c = tree->nodes[child];
    if (!c.active || !c.rect || c.go->IsDestroyRequested() || Ignores(*tree, c)) continue;
    out.push_back(c.rect);
  }
  return true;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  if (rect.gameObject()) LayoutObject(rect.gameObject());
}

void flat::TopParent(const GameObject& top, Vector2& size, Vector2& pivot) {
  const Canvas* root = RootCanvasOf(top);
  const float s = root ? root->scaleFactor() : 1.0f;
  const Vector2 screen = ScreenPixels();
  size = {screen.x / s, screen.y / s};
  pivot = {0, 0};  // the screen's corner
  if (!top.parent()) return;
  pivot = {0.5f, 0.5f};
  if (auto* pr = top.parent()->GetComponent<RectTransform>()) {
    const Rect rect = pr->rect();
    size = {rect.width, rect.height};
    pivot = pr->pivot;
  }
}

void LayoutFromScratch(GameObject& top) { LayoutByComponents(&top, nullptr); }

void Canvas::ForceUpdateCanvases() {
  for (Scene* scene : SceneManager::loadedScenes())
    for (size_t i = 0; i < scene->rootObjects().size(); ++i) VisitForTrees(scene->rootObjects()[i].get());
}

void Canvas::LateUpdate() {
  if (!gameObject() || !isRootCanvas()) return;
  // The top of this UI tree: the highest ancestor that is still part of it.
  GameObject* top = gameObject();
  while (top->parent() && IsUiNode(*top->parent())) top = top->parent();
  LayoutObject(top);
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

namespace engine {

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
  if (!rect.gameObject()) return false;
  return ui::ScreenRectOf(*rect.gameObject()).Contains({screenPoint.x, ScreenPixels().y - screenPoint.y});
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector2& localPoint) {
  if (!rect.gameObject()) return false;
  const Rect onScreen = ui::ScreenRectOf(*rect.gameObject());
  const Rect own = rect.rect();
  if (onScreen.width == 0 || onScreen.height == 0 || own.width == 0 || own.height == 0) return false;
  const float sx = onScreen.width / own.width, sy = onScreen.height / own.height;
  const float bottom = ScreenPixels().y - (onScreen.y + onScreen.height);  // y upwards
  localPoint = {own.x + (screenPoint.x - onScreen.x) / sx, own.y + (screenPoint.y - bottom) / sy};
  return true;
}

}  // namespace engine
