// Flattening a UI tree for the layout pass: which objects, which of their components take part,
// and whether every layout component in it is one the flat pass computes.
#include <bit>
#include <cstring>

#include "platform/engine/game_object.h"
#include "runtime/layout/flat_tree.h"

namespace engine::flat {

// The initializer follows the declaration order of RectFields. All five have the same type, so a
// swapped pair would still compile.
RectFields ReadRect(const RectTransform& r) {
  return {r.anchorMin, r.anchorMax, r.anchoredPosition, r.sizeDelta, r.pivot};
}

void WriteRect(RectTransform& r, const RectFields& f) {
  r.anchorMin = f.anchorMin;
  r.anchorMax = f.anchorMax;
  r.anchoredPosition = f.anchoredPosition;
  r.sizeDelta = f.sizeDelta;
  r.pivot = f.pivot;
}

namespace {

// Feeds both the live flags of the watches and the words of ShapeOf, so switching a component on
// or off shows up as a changed shape.
bool Live(const Component& c) { return c.isActiveAndEnabled(); }

// Walks the objects depth first and fills the tree's nodes and watches. An unsupported component
// only clears the flag: the walk goes on, and BuildFlatTree then drops the whole result.
struct Builder {
  FlatTree& tree;
  bool supported = true;

  // Appends the object before its children, so a parent's index is lower than those of its
  // subtree. For a root with children A (holding A1) and B the indices are 0, 1, 2, 3, and A's end
  // is 3, which is how the pass steps from A straight to B.
  void Add(GameObject* go, int parent) {
    const int index = static_cast<int>(tree.nodes.size());
    tree.nodes.emplace_back();
    tree.rectOf.push_back(-1);
    {
      Node& n = tree.nodes.back();
      n.go = go;
      n.parent = parent;
      n.active = go->activeInHierarchy();
      n.destroyRequested = go->IsDestroyRequested();
      // Both ranges are half open and stay contiguous because all of this object's components are
      // added before any child is visited.
      n.elementsBegin = static_cast<uint32_t>(tree.elementRefs.size());
      n.fittersBegin = static_cast<uint32_t>(tree.fitters.size());
    }
    bool rootCanvas = false;
    for (auto& owned : go->components()) {
      Component* c = owned.get();
      Node& n = tree.nodes[index];
      if (auto* r = dynamic_cast<RectTransform*>(c)) {
        // Which of two the components' own calculations would take is not worth copying.
        if (n.rect || r->IsDestroyRequested()) supported = false;
        n.rect = r;
      } else if (auto* canvas = dynamic_cast<Canvas*>(c)) {
        rootCanvas = rootCanvas || canvas->isRootCanvas();
      } else if (auto* e = dynamic_cast<LayoutElement*>(c)) {
        // The reference takes the index the element is about to get, so it must be pushed before
        // the element itself. Disabled elements are recorded too, with live false.
        tree.elementRefs.push_back({false, static_cast<int>(tree.elements.size())});
        tree.elements.push_back({e, index, -1, Live(*e), {}});
      } else if (auto* g = dynamic_cast<LayoutGroup*>(c)) {
        GroupKind kind = GroupKind::Horizontal;
        if (dynamic_cast<HorizontalLayoutGroup*>(g))
          kind = GroupKind::Horizontal;
        else if (dynamic_cast<VerticalLayoutGroup*>(g))
          kind = GroupKind::Vertical;
        else if (dynamic_cast<GridLayoutGroup*>(g))
          kind = GroupKind::Grid;
        else
          supported = false;
        // A node holds one group index, so a second group, even a disabled one, makes the tree
        // unsupported.
        if (n.group >= 0) supported = false;
        n.group = static_cast<int>(tree.groups.size());
        tree.elementRefs.push_back({true, n.group});
        GroupWatch w;
        w.group = g;
        w.node = index;
        w.kind = kind;
        w.live = Live(*g);
        tree.groups.push_back(std::move(w));
      } else if (auto* fitter = dynamic_cast<ContentSizeFitter*>(c)) {
        // Both fitter classes share one list to keep their component order, in which the pass
        // applies them. The flag tells the pass which class to cast back to.
        tree.fitters.push_back({fitter, index, false, Live(*fitter), {}});
      } else if (auto* aspect = dynamic_cast<AspectRatioFitter*>(c)) {
        tree.fitters.push_back({aspect, index, true, Live(*aspect), {}});
      } else if (dynamic_cast<ILayoutElement*>(c) || dynamic_cast<ILayoutController*>(c)) {
        supported = false;  // a layout component of its own kind
      }
      // Runs apart from the chain above and keeps only the object's first picture or label.
      if (n.content < 0) {
        ContentKind kind = ContentKind::None;
        if (dynamic_cast<Image*>(c))
          kind = ContentKind::Image;
        else if (dynamic_cast<RawImage*>(c))
          kind = ContentKind::RawImage;
        else if (dynamic_cast<Text*>(c))
          kind = ContentKind::Text;
        if (kind != ContentKind::None) {
          n.content = static_cast<int>(tree.contents.size());
          ContentWatch w;
          w.content = c;
          w.node = index;
          w.kind = kind;
          w.live = Live(*c);
          tree.contents.push_back(std::move(w));
        }
      }
    }
    {
      Node& n = tree.nodes[index];
      n.elementsEnd = static_cast<uint32_t>(tree.elementRefs.size());
      n.fittersEnd = static_cast<uint32_t>(tree.fitters.size());
      n.rootCanvas = rootCanvas;
      if (rootCanvas) {
        n.canvas = go->GetComponent<Canvas>();
        tree.canvases.push_back({index, n.canvas, go->GetComponent<CanvasScaler>(), {}});
        // The pass writes a root canvas's placement through its rect transform without a null
        // check.
        if (!n.rect) supported = false;
      }
      // A group or a fitter works on its own rect transform.
      if (!n.rect && (n.group >= 0 || n.fittersEnd != n.fittersBegin)) supported = false;
      if (n.rect) {
        tree.rectOf[static_cast<size_t>(index)] = static_cast<int>(tree.rects.size());
        tree.rects.push_back({n.rect, go, index, {}});
      }
      if (n.content >= 0) {
        // Exactly one live layout element is linked with the content in both directions, so the
        // scan can skip the content while that element overrides it. With none or several, the
        // content goes to contentsAlone and is compared on every pass. Groups do not count here.
        int element = -1, live = 0;
        for (uint32_t k = n.elementsBegin; k < n.elementsEnd; ++k) {
          const ElementRef ref = tree.elementRefs[k];
          if (ref.isGroup || !tree.elements[static_cast<size_t>(ref.index)].live) continue;
          element = ref.index;
          ++live;
        }
        if (live == 1) {
          tree.contents[static_cast<size_t>(n.content)].element = element;
          tree.elements[static_cast<size_t>(element)].content = n.content;
        } else {
          tree.contentsAlone.push_back(n.content);
        }
      }
    }
    // The recursion grows tree.nodes and may move its storage, so no Node reference may be held
    // across it; the end is written through the index afterwards.
    for (size_t i = 0; i < go->children().size(); ++i) Add(go->children()[i].get(), index);
    tree.nodes[index].end = static_cast<int>(tree.nodes.size());
  }
};

}  // namespace

// Appends to `out` without clearing it, so the caller must pass an empty vector to get the shape
// of one tree.
void ShapeOf(const GameObject& top, std::vector<uintptr_t>& out) {
  // Objects are aligned to more than 4 bytes: the flags go in the pointers' low bits.
  out.push_back(reinterpret_cast<uintptr_t>(&top) | (top.activeInHierarchy() ? 1u : 0u) |
                (top.IsDestroyRequested() ? 2u : 0u));
  // The counts keep different nestings apart: A holding B and C would otherwise list the same
  // objects as A holding B that holds C.
  out.push_back(top.children().size());
  out.push_back(top.components().size());
  for (const auto& c : top.components())
    out.push_back(reinterpret_cast<uintptr_t>(c.get()) | (Live(*c) ? 1u : 0u) | (c->IsDestroyRequested() ? 2u : 0u));
  for (const auto& child : top.children()) ShapeOf(*child, out);
}

// Only builds the structure. laidOut stays false, which makes the first RunFlatPass a full one
// that fills in the values set to defaults here.
std::unique_ptr<FlatTree> BuildFlatTree(GameObject& top) {
  auto tree = std::make_unique<FlatTree>();
  tree->generation = HierarchyGeneration();
  Builder builder{*tree};
  builder.Add(&top, -1);
  if (!builder.supported) return nullptr;
  const int count = static_cast<int>(tree->nodes.size());
  // The pass divides the screen size by a root canvas's scale, so the entries start at 1 rather
  // than 0.
  tree->scale.assign(count, 1.0f);
  tree->placedBy.assign(count, -1);
  tree->slot.assign(count, 0);
  // Index 0 is the horizontal step and 1 the vertical one. The arrays and bit sets are sized for
  // every node here because the pass indexes them by node without growing them.
  for (int a = 0; a < 2; ++a) {
    tree->in[a].resize(count);
    tree->out[a].resize(count);
    tree->parentSize[a].resize(count);
    tree->size[a].resize(count);
    tree->sizes[a].resize(count);
    tree->calc[a].Resize(count);
    tree->control[a].Resize(count);
    tree->own[a].Resize(count);
    tree->child[a].Resize(count);
  }
  tree->finalSize.resize(count);
  tree->finalPivot.resize(count);
  tree->place.Resize(count);
  tree->regroup.Resize(count);
  tree->carry.Resize(count);
  tree->dirty.Resize(count);
  return tree;
}

}  // namespace engine::flat
