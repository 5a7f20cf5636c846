// The layout pass over a flattened tree. It computes what the components' own calculations do,
// in the same order and with the same arithmetic: calculations children first and placements
// parents first, horizontal then vertical, then every object's local position.
//
// What a step reads either comes from the last pass (kept per node) or from a step before it in
// this pass, so a step whose inputs are those of the last pass gives what it gave then. A pass
// compares the live values with those the last pass left, marks the objects that differ and
// redoes their steps and their parents'; a step whose result changed marks the steps that read
// it. An object this pass changed starts the next pass from other values than this one did, so
// it is marked again then: the pass after is the one that finds everything as it was.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/engine/game_object.h"
#include "runtime/layout/flat_tree.h"
#include "runtime/layout/group_arithmetic.h"
#include "runtime/layout/rect_math.h"
#include "runtime/layout/text_metrics.h"

namespace engine::flat {

namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
bool SameBits(Vector2 a, Vector2 b) { return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y); }
bool SameBits(const Sizes& a, const Sizes& b) { return std::memcmp(&a, &b, sizeof(Sizes)) == 0; }

Vector2 SizeIn(const RectFields& f, Vector2 parentSize) {
  return {parentSize.x * (f.anchorMax.x - f.anchorMin.x) + f.sizeDelta.x,
          parentSize.y * (f.anchorMax.y - f.anchorMin.y) + f.sizeDelta.y};
}

// As RectTransform::SetInsetAndSizeFromParentEdge from the left (x) or the top (y) edge.
void SetInset(RectFields& f, int axis, float inset, float size) {
  const bool fromEnd = axis == 1;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  f.anchorMin[axis] = anchor;
  f.anchorMax[axis] = anchor;
  f.sizeDelta[axis] = size;
  f.anchoredPosition[axis] = fromEnd ? -inset - size * (1 - f.pivot[axis]) : inset + size * f.pivot[axis];
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Bits of both coordinates, loaded at once.
uint64_t Bits(Vector2 v) { return std::bit_cast<uint64_t>(v); }

// Whether the element's values differ from `last`; compared in place, as this runs per element
// on every pass.
bool Differs(const LayoutElement& e, const Words<8>& last) {
  const uint32_t diff = (static_cast<uint32_t>(e.ignoreLayout) ^ last[0]) | (Bits(e.minWidth) ^ last[1]) |
                        (Bits(e.minHeight) ^ last[2]) | (Bits(e.preferredWidth) ^ last[3]) |
                        (Bits(e.preferredHeight) ^ last[4]) | (Bits(e.flexibleWidth) ^ last[5]) |
                        (Bits(e.flexibleHeight) ^ last[6]) | (static_cast<uint32_t>(e.priority) ^ last[7]);
  return diff != 0;
}

Words<8> Read(const LayoutElement& e) {
  return {e.ignoreLayout ? 1u : 0u, Bits(e.minWidth),      Bits(e.minHeight),      Bits(e.preferredWidth),
          Bits(e.preferredHeight),  Bits(e.flexibleWidth), Bits(e.flexibleHeight), static_cast<uint32_t>(e.priority)};
}

// As Differs above, for a group's settings against Read(group).
bool Differs(const GroupWatch& w) {
  const LayoutGroup& g = *w.group;
  const Words<19>& last = w.last;
  uint32_t diff =
      (static_cast<uint32_t>(g.padding.left) ^ last[0]) | (static_cast<uint32_t>(g.padding.right) ^ last[1]) |
      (static_cast<uint32_t>(g.padding.top) ^ last[2]) | (static_cast<uint32_t>(g.padding.bottom) ^ last[3]) |
      (static_cast<uint32_t>(g.childAlignment) ^ last[4]);
  if (w.kind == GroupKind::Grid) {
    const auto& grid = static_cast<const GridLayoutGroup&>(g);
    diff |= (Bits(grid.cellSize.x) ^ last[5]) | (Bits(grid.cellSize.y) ^ last[6]) | (Bits(grid.spacing.x) ^ last[7]) |
            (Bits(grid.spacing.y) ^ last[8]) | (static_cast<uint32_t>(grid.startCorner) ^ last[9]) |
            (static_cast<uint32_t>(grid.startAxis) ^ last[10]) | (static_cast<uint32_t>(grid.constraint) ^ last[11]) |
            (static_cast<uint32_t>(grid.constraintCount) ^ last[12]);
  } else {
    const auto& line = static_cast<const HorizontalOrVerticalLayoutGroup&>(g);
    diff |= (Bits(line.spacing) ^ last[5]) | (static_cast<uint32_t>(line.childForceExpandWidth) ^ last[6]) |
            (static_cast<uint32_t>(line.childForceExpandHeight) ^ last[7]) |
            (static_cast<uint32_t>(line.childControlWidth) ^ last[8]) |
            (static_cast<uint32_t>(line.childControlHeight) ^ last[9]) |
            (static_cast<uint32_t>(line.reverseArrangement) ^ last[10]);
  }
  return diff != 0;
}

Words<19> Read(const GroupWatch& w) {
  const LayoutGroup& g = *w.group;
  Words<19> out{};
  out[0] = static_cast<uint32_t>(g.padding.left);
  out[1] = static_cast<uint32_t>(g.padding.right);
  out[2] = static_cast<uint32_t>(g.padding.top);
  out[3] = static_cast<uint32_t>(g.padding.bottom);
  out[4] = static_cast<uint32_t>(g.childAlignment);
  if (w.kind == GroupKind::Grid) {
    const auto& grid = static_cast<const GridLayoutGroup&>(g);
    out[5] = Bits(grid.cellSize.x);
    out[6] = Bits(grid.cellSize.y);
    out[7] = Bits(grid.spacing.x);
    out[8] = Bits(grid.spacing.y);
    out[9] = static_cast<uint32_t>(grid.startCorner);
    out[10] = static_cast<uint32_t>(grid.startAxis);
    out[11] = static_cast<uint32_t>(grid.constraint);
    out[12] = static_cast<uint32_t>(grid.constraintCount);
  } else {
    const auto& line = static_cast<const HorizontalOrVerticalLayoutGroup&>(g);
    out[5] = Bits(line.spacing);
    out[6] = line.childForceExpandWidth;
    out[7] = line.childForceExpandHeight;
    out[8] = line.childControlWidth;
    out[9] = line.childControlHeight;
    out[10] = line.reverseArrangement;
  }
  return out;
}

Words<2> Read(const FitterWatch& w) {
  if (w.aspect) {
    const auto& a = static_cast<const AspectRatioFitter&>(*w.fitter);
    return {static_cast<uint32_t>(a.aspectMode), Bits(a.aspectRatio)};
  }
  const auto& f = static_cast<const ContentSizeFitter&>(*w.fitter);
  return {static_cast<uint32_t>(f.horizontalFit), static_cast<uint32_t>(f.verticalFit)};
}

// Whether a layout element's values (as Read gives them) decide its object's preferred sizes over
// the content's: a higher priority with both set. A content's minimum is always 0, so nothing of
// the content can change the result then; a calculation that runs reads the content itself.
bool Overrides(const Words<8>& e) {
  return static_cast<int>(e[7]) > 0 && std::bit_cast<float>(e[3]) >= 0 && std::bit_cast<float>(e[4]) >= 0;
}

// Whether the content's values changed, taking the new ones.
bool Changed(ContentWatch& w) {
  const void* pointer = nullptr;
  uint32_t a = 0, b = 0;
  switch (w.kind) {
    case ContentKind::Image:
      if (const Sprite* sprite = static_cast<const Image*>(w.content)->sprite.get()) {
        pointer = sprite;
        a = Bits(sprite->rect.width);
        b = Bits(sprite->rect.height);
      }
      break;
    case ContentKind::RawImage:
      if (const Texture2D* texture = static_cast<const RawImage*>(w.content)->texture.get()) {
        pointer = texture;
        a = static_cast<uint32_t>(texture->width());
        b = static_cast<uint32_t>(texture->height());
      }
      break;
    case ContentKind::Text: {
      const auto* text = static_cast<const Text*>(w.content);
      a = Bits(text->fontSize);
      b = text->richText;
      if (text->text != w.text) {
        w.text = text->text;
        w.a = a;
        w.b = b;
        return true;
      }
      break;
    }
    default: break;
  }
  if (pointer == w.pointer && a == w.a && b == w.b) return false;
  w.pointer = pointer;
  w.a = a;
  w.b = b;
  return true;
}

void Rescan(ContentWatch& w, NodeBits& dirty) {
  if (w.live && Changed(w)) dirty.Set(w.node);
}

struct Pass {
  FlatTree& t;
  bool full;

  // ---------------------------------------------------------------- finding changes

  // Marks the objects whose values differ from what the last pass left, and takes them.
  void Scan() {
    constexpr ptrdiff_t kAhead = 8;  // the objects lie apart: their lines are asked for ahead
    NodeBits& dirty = t.dirty;
    RectWatch* const rectsEnd = t.rects.data() + t.rects.size();
    for (RectWatch* at = t.rects.data(); at != rectsEnd; ++at) {
      if (rectsEnd - at > kAhead) {
        __builtin_prefetch(reinterpret_cast<const char*>(at[kAhead].rect) + 128);
        __builtin_prefetch(&at[kAhead].go->localPosition);
      }
      RectWatch& w = *at;
      const RectTransform& r = *w.rect;
      const Vector2 local{w.go->localPosition.x, w.go->localPosition.y};
      Left& was = w.left;
      const uint64_t diff = (Bits(r.anchorMin) ^ Bits(was.rect.anchorMin)) |
                            (Bits(r.anchorMax) ^ Bits(was.rect.anchorMax)) |
                            (Bits(r.anchoredPosition) ^ Bits(was.rect.anchoredPosition)) |
                            (Bits(r.sizeDelta) ^ Bits(was.rect.sizeDelta)) | (Bits(r.pivot) ^ Bits(was.rect.pivot)) |
                            (Bits(local) ^ Bits(was.local));
      if (diff) {
        was = {ReadRect(r), local};
        dirty.Set(w.node);
      }
    }
    // Components that take no part change nothing; taking part again changes the generation.
    ElementWatch* const elementsEnd = t.elements.data() + t.elements.size();
    for (ElementWatch* at = t.elements.data(); at != elementsEnd; ++at) {
      if (elementsEnd - at > kAhead) __builtin_prefetch(&at[kAhead].element->minWidth);
      ElementWatch& w = *at;
      if (!w.live) continue;
      // The object's content is looked at here, while its element is at hand.
      if (!Differs(*w.element, w.last)) {
        if (w.content >= 0 && !Overrides(w.last)) Rescan(t.contents[static_cast<size_t>(w.content)], dirty);
        continue;
      }
      const Words<8> now = Read(*w.element);
      // Whether it is left out decides which children its parent's group lays out.
      const int parent = t.nodes[static_cast<size_t>(w.node)].parent;
      if (now[0] != w.last[0] && parent >= 0) t.regroup.Set(parent);
      w.last = now;
      dirty.Set(w.node);
      if (w.content >= 0 && !Overrides(w.last)) Rescan(t.contents[static_cast<size_t>(w.content)], dirty);
    }
    for (GroupWatch& w : t.groups) {
      if (!w.live || !Differs(w)) continue;
      w.last = Read(w);
      dirty.Set(w.node);
    }
    for (FitterWatch& w : t.fitters) {
      if (!w.live) continue;
      const Words<2> now = Read(w);
      if (now != w.last) {
        w.last = now;
        dirty.Set(w.node);
      }
    }
    for (int k : t.contentsAlone) Rescan(t.contents[static_cast<size_t>(k)], dirty);
    // The pass sets a root canvas's scale at the top of a scene.
    for (const CanvasWatch& w : t.canvases) {
      const int i = w.node;
      const GameObject* go = t.nodes[static_cast<size_t>(i)].go;
      const float s = t.scale[static_cast<size_t>(i)];
      if (!go->parent() &&
          !(Bits(go->localScale.x) == Bits(s) && Bits(go->localScale.y) == Bits(s) && go->localScale.z == 1))
        dirty.Set(i);
    }
  }

  // Redoes the steps of a changed object and those of its parent, which reads it.
  void MarkChanged(int i) {
    for (int a = 0; a < 2; ++a) {
      t.calc[a].Set(i);
      MarkOwn(i, a);
    }
    t.place.Set(i);
    const int p = t.nodes[static_cast<size_t>(i)].parent;
    if (p < 0) return;
    for (int a = 0; a < 2; ++a) {
      t.calc[a].Set(p);
      MarkForParent(i, a);
    }
  }

  // The object's own step along `axis` reads something new.
  void MarkOwn(int i, int axis) {
    t.control[axis].Set(i);
    t.own[axis].Set(i);
  }

  // Its parent's group must place it again along `axis`.
  void MarkForParent(int i, int axis) {
    const int p = t.nodes[static_cast<size_t>(i)].parent;
    if (p < 0) return;
    t.control[axis].Set(p);
    t.child[axis].Set(i);
  }

  void MarkChildren(int i, int axis) {
    const Node& n = t.nodes[static_cast<size_t>(i)];
    for (int c = i + 1; c < n.end; c = t.nodes[static_cast<size_t>(c)].end) MarkOwn(c, axis);
  }

  void MarkChildrenPlaced(int i) {
    const Node& n = t.nodes[static_cast<size_t>(i)];
    for (int c = i + 1; c < n.end; c = t.nodes[static_cast<size_t>(c)].end) t.place.Set(c);
  }

  // ---------------------------------------------------------------- calculations

  // Whether a content size fitter of the object reads its sizes along `axis`.
  bool FitsToSizes(const Node& n, int axis) const {
    for (uint32_t k = n.fittersBegin; k < n.fittersEnd; ++k) {
      const FitterWatch& w = t.fitters[k];
      if (!w.live || w.aspect) continue;
      const auto& fitter = static_cast<const ContentSizeFitter&>(*w.fitter);
      if ((axis == 0 ? fitter.horizontalFit : fitter.verticalFit) != ContentSizeFitter::FitMode::Unconstrained)
        return true;
    }
    return false;
  }

  bool Ignores(int i) const {
    const Node& n = t.nodes[static_cast<size_t>(i)];
    for (uint32_t k = n.elementsBegin; k < n.elementsEnd; ++k) {
      const ElementRef ref = t.elementRefs[k];
      if (ref.isGroup) continue;
      const ElementWatch& e = t.elements[static_cast<size_t>(ref.index)];
      if (e.live && e.last[0]) return true;
    }
    return false;
  }

  // What the last pass left in an object with a rect transform (and the scan took since).
  Left& LeftOf(int i) const { return t.rects[static_cast<size_t>(t.rectOf[static_cast<size_t>(i)])].left; }

  // A child's rect as the step of `axis` finds it: as it started (x), or as placed along x (y).
  const RectFields& Base(int c, int axis) const {
    return axis == 0 ? LeftOf(c).rect : t.out[0][static_cast<size_t>(c)];
  }

  static void ChildSizes(const Sizes& s, int axis, bool controlSize, bool forceExpand, const RectFields& base,
                         float& min, float& preferred, float& flexible) {
    if (!controlSize) {
      min = base.sizeDelta[axis];
      preferred = min;
      flexible = 0;
    } else {
      min = s.v[0];
      preferred = std::max(min, s.v[1]);
      flexible = s.v[2];
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
  }

  void CalculateLine(GroupWatch& g, int axis) {
    const auto& line = static_cast<const HorizontalOrVerticalLayoutGroup&>(*g.group);
    const bool isVertical = g.kind == GroupKind::Vertical;
    const float combinedPadding = axis == 0 ? line.padding.horizontal() : line.padding.vertical();
    const bool controlSize = axis == 0 ? line.childControlWidth : line.childControlHeight;
    const bool forceExpand = axis == 0 ? line.childForceExpandWidth : line.childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (size_t k = 0; k < g.children.size(); ++k) {
      float min, preferred, flexible;
      ChildSizes(g.childSizes[axis][k], axis, controlSize, forceExpand, Base(g.children[k], axis), min, preferred,
                 flexible);
      if (alongOtherAxis) {
        totalMin = std::max(min + combinedPadding, totalMin);
        totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
        totalFlexible = std::max(flexible, totalFlexible);
      } else {
        totalMin += min + line.spacing;
        totalPreferred += preferred + line.spacing;
        totalFlexible += flexible;
      }
    }
    if (!alongOtherAxis && !g.children.empty()) {
      totalMin -= line.spacing;
      totalPreferred -= line.spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    g.totals[axis] = {{totalMin, totalPreferred, totalFlexible}};
  }

  void CalculateGrid(GroupWatch& g, int i, int axis) {
    const auto& grid = static_cast<const GridLayoutGroup&>(*g.group);
    const int count = static_cast<int>(g.children.size());
    using Constraint = GridLayoutGroup::Constraint;
    if (axis == 0) {
      int minColumns = 0, preferredColumns = 0;
      if (grid.constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = std::max(1, grid.constraintCount);
      } else if (grid.constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, grid.constraintCount)) - 0.001f));
      } else {
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
      }
      g.totals[0] = {
          {grid.padding.horizontal() + (grid.cellSize.x + grid.spacing.x) * minColumns - grid.spacing.x,
           grid.padding.horizontal() + (grid.cellSize.x + grid.spacing.x) * preferredColumns - grid.spacing.x, -1}};
      return;
    }
    int minRows = 0;
    if (grid.constraint == Constraint::FixedColumnCount) {
      minRows = static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, grid.constraintCount)) - 0.001f));
    } else if (grid.constraint == Constraint::FixedRowCount) {
      minRows = std::max(1, grid.constraintCount);
    } else {
      const float width = SizeIn(t.out[0][static_cast<size_t>(i)], t.parentSize[0][static_cast<size_t>(i)]).x;
      const int cellCountX =
          std::max(1, static_cast<int>(std::floor((width - grid.padding.horizontal() + grid.spacing.x + 0.001f) /
                                                  (grid.cellSize.x + grid.spacing.x))));
      minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    const float minSpace = grid.padding.vertical() + (grid.cellSize.y + grid.spacing.y) * minRows - grid.spacing.y;
    g.totals[1] = {{minSpace, minSpace, -1}};
  }

  // Collects the children the group lays out: active, with a rect transform, not ignoring layout.
  void CollectChildren(GroupWatch& g, int i) {
    const Node& n = t.nodes[static_cast<size_t>(i)];
    std::vector<int> now;
    now.reserve(g.children.size());
    for (int c = i + 1; c < n.end; c = t.nodes[static_cast<size_t>(c)].end) {
      const Node& child = t.nodes[static_cast<size_t>(c)];
      if (!child.active || !child.rect || child.destroyRequested || Ignores(c)) continue;
      now.push_back(c);
    }
    if (!full && now == g.children) return;
    for (int c : g.children) t.placedBy[static_cast<size_t>(c)] = -1;
    for (int c : now) t.placedBy[static_cast<size_t>(c)] = i;
    g.children = std::move(now);
    for (int a = 0; a < 2; ++a) {
      g.childSizes[a].resize(g.children.size());
      for (size_t k = 0; k < g.children.size(); ++k) {
        t.slot[static_cast<size_t>(g.children[k])] = static_cast<int>(k);
        g.childSizes[a][k] = t.sizes[a][static_cast<size_t>(g.children[k])];
      }
    }
    auto& rects = LayoutGroupAccess::children(*g.group);
    rects.clear();
    for (int c : g.children) rects.push_back(t.nodes[static_cast<size_t>(c)].rect);
    t.calc[1].Set(i);
    MarkOwn(i, 0);
    MarkOwn(i, 1);
  }

  float ContentValue(const Node& n, int i, int axis) const {
    const ContentWatch& w = t.contents[static_cast<size_t>(n.content)];
    switch (w.kind) {
      case ContentKind::Image: {
        const auto* image = static_cast<const Image*>(w.content);
        return image->sprite ? (axis == 0 ? image->sprite->rect.width : image->sprite->rect.height) : 0;
      }
      case ContentKind::RawImage: {
        const auto* raw = static_cast<const RawImage*>(w.content);
        return raw->texture ? static_cast<float>(axis == 0 ? raw->texture->width() : raw->texture->height()) : 0;
      }
      case ContentKind::Text: {
        const auto* text = static_cast<const Text*>(w.content);
        const float wrap =
            axis == 1 ? SizeIn(t.out[0][static_cast<size_t>(i)], t.parentSize[0][static_cast<size_t>(i)]).x : 0;
        const Vector2 size = runtime::PreferredTextSize(text->text, text->richText, text->fontSize, wrap);
        return axis == 0 ? size.x : size.y;
      }
      default: return -1;
    }
  }

  // The highest priority that sets a value wins; the largest value among equals.
  Sizes Aggregate(int i, int axis) const {
    const Node& n = t.nodes[static_cast<size_t>(i)];
    Sizes out;
    int maxPriority[3];
    for (int& p : maxPriority) p = std::numeric_limits<int>::min();
    auto consider = [&](int property, float v, int priority) {
      if (v < 0 || priority < maxPriority[property]) return;
      if (priority > maxPriority[property]) {
        out.v[property] = v;
        maxPriority[property] = priority;
      } else if (v > out.v[property]) {
        out.v[property] = v;
      }
    };
    for (uint32_t k = n.elementsBegin; k < n.elementsEnd; ++k) {
      const ElementRef ref = t.elementRefs[k];
      if (ref.isGroup) {
        const GroupWatch& g = t.groups[static_cast<size_t>(ref.index)];
        if (!g.live) continue;
        for (int p = 0; p < 3; ++p) consider(p, g.totals[axis].v[p], 0);
        continue;
      }
      const ElementWatch& w = t.elements[static_cast<size_t>(ref.index)];
      if (!w.live) continue;
      const LayoutElement& e = *w.element;
      consider(0, axis == 0 ? e.minWidth : e.minHeight, e.priority);
      consider(1, axis == 0 ? e.preferredWidth : e.preferredHeight, e.priority);
      consider(2, axis == 0 ? e.flexibleWidth : e.flexibleHeight, e.priority);
    }
    if (n.content >= 0 && t.contents[static_cast<size_t>(n.content)].live) {
      consider(0, 0, 0);
      consider(1, ContentValue(n, i, axis), 0);
    }
    return out;
  }

  void Calculate(int i, int axis) {
    const Node& n = t.nodes[static_cast<size_t>(i)];
    if (!n.active) return;
    if (n.group >= 0 && t.groups[static_cast<size_t>(n.group)].live) {
      GroupWatch& g = t.groups[static_cast<size_t>(n.group)];
      if (axis == 0 && (full || t.regroup.Test(i))) CollectChildren(g, i);
      const Sizes before = g.totals[axis];
      if (g.kind == GroupKind::Grid)
        CalculateGrid(g, i, axis);
      else
        CalculateLine(g, axis);
      if (full || !SameBits(before, g.totals[axis])) {
        for (int p = 0; p < 3; ++p) LayoutGroupAccess::totals(*g.group, p)[axis] = g.totals[axis].v[p];
        // Only a row's placement along its own direction reads the totals.
        if (g.kind != GroupKind::Grid && (g.kind == GroupKind::Vertical) == (axis == 1)) MarkOwn(i, axis);
      }
    }
    if (!n.rect) return;
    const Sizes now = Aggregate(i, axis);
    Sizes& was = t.sizes[axis][static_cast<size_t>(i)];
    if (!full && SameBits(now, was)) return;
    was = now;
    if (const int p = t.placedBy[static_cast<size_t>(i)]; p >= 0) {
      GroupWatch& g = t.groups[static_cast<size_t>(t.nodes[static_cast<size_t>(p)].group)];
      const size_t k = static_cast<size_t>(t.slot[static_cast<size_t>(i)]);
      if (k < g.childSizes[axis].size() && g.children[k] == i) g.childSizes[axis][k] = now;
    }
    if (FitsToSizes(n, axis)) MarkOwn(i, axis);
    if (n.parent >= 0) {
      t.calc[axis].Set(n.parent);
      MarkForParent(i, axis);
    }
  }

  // ---------------------------------------------------------------- placements

  // A child's rect after its group's step: changed ones redo their own steps.
  void Store(int c, int axis, const RectFields& next) {
    RectFields& was = t.in[axis][static_cast<size_t>(c)];
    if (!full && SameBits(next, was)) return;
    was = next;
    MarkOwn(c, axis);
  }

  // `onlyMarked`: the group's own inputs are those of the last pass; of its children, only those
  // marked need placing where each child's place depends on that child alone.
  void PlaceLine(const GroupWatch& g, int axis, Vector2 own, bool onlyMarked) {
    const auto& line = static_cast<const HorizontalOrVerticalLayoutGroup&>(*g.group);
    const bool isVertical = g.kind == GroupKind::Vertical;
    const float size = own[axis];
    const bool controlSize = axis == 0 ? line.childControlWidth : line.childControlHeight;
    const bool forceExpand = axis == 0 ? line.childForceExpandWidth : line.childForceExpandHeight;
    const float alignmentOnAxis = GroupAlignment(line, axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const int count = static_cast<int>(g.children.size());
    auto indexAt = [&](int k) { return static_cast<size_t>(line.reverseArrangement ? count - 1 - k : k); };

    if (alongOtherAxis) {
      const float innerSize = size - (axis == 0 ? line.padding.horizontal() : line.padding.vertical());
      auto place = [&](size_t index) {
        const int c = g.children[index];
        RectFields next = Base(c, axis);
        float min, preferred, flexible;
        ChildSizes(g.childSizes[axis][index], axis, controlSize, forceExpand, next, min, preferred, flexible);
        const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
        const float start = GroupStartOffset(line, axis, required, size);
        if (controlSize) {
          SetInset(next, axis, start, required);
        } else {
          const float offsetInCell = (required - next.sizeDelta[axis]) * alignmentOnAxis;
          SetInset(next, axis, start + offsetInCell, next.sizeDelta[axis]);
        }
        Store(c, axis, next);
      };
      if (onlyMarked) {
        // Each child's place depends on that child alone.
        const int self = g.node;
        const int end = t.nodes[static_cast<size_t>(self)].end;
        for (int c = t.child[axis].Next(self + 1); c >= 0 && c < end; c = t.child[axis].Next(c + 1))
          if (t.placedBy[static_cast<size_t>(c)] == self) place(static_cast<size_t>(t.slot[static_cast<size_t>(c)]));
        return;
      }
      for (int k = 0; k < count; ++k) place(indexAt(k));
      return;
    }

    const Sizes& total = g.totals[axis];
    float pos = axis == 0 ? line.padding.left : line.padding.top;
    float itemFlexibleMultiplier = 0;
    const float surplus = size - total.v[1];
    if (surplus > 0) {
      if (total.v[2] == 0)
        pos = GroupStartOffset(line, axis,
                               total.v[1] - (axis == 0 ? line.padding.horizontal() : line.padding.vertical()), size);
      else if (total.v[2] > 0)
        itemFlexibleMultiplier = surplus / total.v[2];
    }
    float minMaxLerp = 0;
    if (total.v[0] != total.v[1]) minMaxLerp = std::clamp((size - total.v[0]) / (total.v[1] - total.v[0]), 0.0f, 1.0f);
    for (int k = 0; k < count; ++k) {
      const size_t index = indexAt(k);
      const int c = g.children[index];
      RectFields next = Base(c, axis);
      float min, preferred, flexible;
      ChildSizes(g.childSizes[axis][index], axis, controlSize, forceExpand, next, min, preferred, flexible);
      const float childSize = Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
      if (controlSize) {
        SetInset(next, axis, pos, childSize);
      } else {
        const float offsetInCell = (childSize - next.sizeDelta[axis]) * alignmentOnAxis;
        SetInset(next, axis, pos + offsetInCell, next.sizeDelta[axis]);
      }
      Store(c, axis, next);
      pos += childSize + line.spacing;
    }
  }

  void PlaceGrid(const GroupWatch& g, int axis, Vector2 own) {
    const auto& grid = static_cast<const GridLayoutGroup&>(*g.group);
    const int count = static_cast<int>(g.children.size());
    if (axis == 0) {
      // Sizes first; positions need both axes and come with the vertical step.
      for (int c : g.children) {
        RectFields next = Base(c, 0);
        next.anchorMin = {0, 1};
        next.anchorMax = {0, 1};
        next.sizeDelta = grid.cellSize;
        Store(c, 0, next);
      }
      return;
    }
    if (count == 0) return;
    const GridCells cells = ArrangeGrid(grid, count, own);
    for (int k = 0; k < count; ++k) {
      const Vector2 inset = GridCellInset(grid, cells, k);
      const int c = g.children[static_cast<size_t>(k)];
      RectFields next = Base(c, 1);
      SetInset(next, 0, inset.x, grid.cellSize.x);
      SetInset(next, 1, inset.y, grid.cellSize.y);
      Store(c, 1, next);
    }
  }

  // A fitter sizing its own object along `axis` inside a parent of `parentSize`.
  void Fit(const FitterWatch& w, int i, int axis, Vector2 parentSize, RectFields& r) const {
    auto setSize = [&](int a, float size) {
      r.sizeDelta[a] = size - parentSize[a] * (r.anchorMax[a] - r.anchorMin[a]);
    };
    if (!w.aspect) {
      const auto& fitter = static_cast<const ContentSizeFitter&>(*w.fitter);
      const auto mode = axis == 0 ? fitter.horizontalFit : fitter.verticalFit;
      if (mode == ContentSizeFitter::FitMode::Unconstrained) return;
      const Sizes& s = t.sizes[axis][static_cast<size_t>(i)];
      setSize(axis, mode == ContentSizeFitter::FitMode::MinSize ? s.v[0] : std::max(s.v[0], s.v[1]));
      return;
    }
    const auto& fitter = static_cast<const AspectRatioFitter&>(*w.fitter);
    const float ratio = fitter.aspectRatio;
    if (ratio <= 0) return;
    using Mode = AspectRatioFitter::AspectMode;
    if (axis == 1) {
      if (fitter.aspectMode == Mode::WidthControlsHeight) setSize(1, SizeIn(r, parentSize).x / ratio);
      return;
    }
    switch (fitter.aspectMode) {
      case Mode::HeightControlsWidth: setSize(0, SizeIn(r, parentSize).y * ratio); break;
      case Mode::FitInParent:
      case Mode::EnvelopeParent: {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.anchoredPosition = {0, 0};
        Vector2 delta{0, 0};
        if ((parentSize.y * ratio < parentSize.x) ^ (fitter.aspectMode == Mode::FitInParent))
          delta.y = parentSize.x / ratio - parentSize.y;
        else
          delta.x = parentSize.y * ratio - parentSize.x;
        r.sizeDelta = delta;
        break;
      }
      default: break;
    }
  }

  Vector2 ScreenUnits(int i) const {
    const float s = t.scale[static_cast<size_t>(i)];
    return {t.screen.x / s, t.screen.y / s};
  }

  // An object's step along `axis`: its fitters, then its group placing its children, then its size.
  void Control(int i, int axis) {
    const size_t at = static_cast<size_t>(i);
    const Node& n = t.nodes[at];
    if (!n.active) return;
    if (!full && !t.own[axis].Test(i)) {
      // Only children asked: the object's own step gives what it gave.
      if (n.group >= 0 && t.groups[static_cast<size_t>(n.group)].live) {
        const GroupWatch& g = t.groups[static_cast<size_t>(n.group)];
        const Vector2 own = SizeIn(t.out[axis][at], t.parentSize[axis][at]);
        if (g.kind == GroupKind::Grid)
          PlaceGrid(g, axis, own);
        else
          PlaceLine(g, axis, own, true);
      }
      return;
    }
    const Vector2 parentSize = n.parent < 0 ? t.topSize : t.size[axis][static_cast<size_t>(n.parent)];
    RectFields r{};
    Vector2 size = parentSize;
    if (n.rect) {
      r = t.placedBy[at] >= 0 ? t.in[axis][at] : (axis == 0 ? LeftOf(i).rect : t.out[0][at]);
      for (uint32_t k = n.fittersBegin; k < n.fittersEnd; ++k)
        if (t.fitters[k].live) Fit(t.fitters[k], i, axis, parentSize, r);
      if (n.group >= 0 && t.groups[static_cast<size_t>(n.group)].live) {
        const GroupWatch& g = t.groups[static_cast<size_t>(n.group)];
        if (g.kind == GroupKind::Grid)
          PlaceGrid(g, axis, SizeIn(r, parentSize));
        else
          PlaceLine(g, axis, SizeIn(r, parentSize), false);
      }
      size = SizeIn(r, parentSize);
    }
    if (n.rootCanvas) size = ScreenUnits(i);

    const bool parentSizeChanged = full || !SameBits(parentSize, t.parentSize[axis][at]);
    const RectFields before = t.out[axis][at];
    const bool rectChanged = full || !SameBits(r, before);
    const bool ownSizeChanged = full || !SameBits(size, t.size[axis][at]);
    t.parentSize[axis][at] = parentSize;
    t.out[axis][at] = r;
    t.size[axis][at] = size;
    if (ownSizeChanged) MarkChildren(i, axis);
    if (axis == 0) {
      // The vertical steps start from the rect as placed along x; the calculations read its
      // width and size, not its anchored position.
      const bool sizeChanged = rectChanged && (full || DiffersBeyondPosition(before, r));
      if (parentSizeChanged || sizeChanged) t.calc[1].Set(i);
      if (rectChanged) {
        MarkOwn(i, 1);
        if (n.parent >= 0) {
          if (sizeChanged) t.calc[1].Set(n.parent);
          MarkForParent(i, 1);
        }
      }
      return;
    }
    if (n.rect && !SameBits(r, LeftOf(i).rect)) {
      if (DiffersBeyondPosition(LeftOf(i).rect, r)) t.carry.Set(i);
      WriteRect(*n.rect, r);
      LeftOf(i).rect = r;
      t.place.Set(i);
    }
  }

  // Whether two rects differ in a field the steps read: all but the anchored position, which only
  // the placement reads. An object that ends a pass so against how it started is looked at again
  // next pass, which starts from values this one did not see.
  static bool DiffersBeyondPosition(const RectFields& start, const RectFields& end) {
    return !SameBits(start.anchorMin, end.anchorMin) || !SameBits(start.anchorMax, end.anchorMax) ||
           !SameBits(start.sizeDelta, end.sizeDelta) || !SameBits(start.pivot, end.pivot);
  }

  // ---------------------------------------------------------------- local positions

  void Place(int i) {
    const size_t at = static_cast<size_t>(i);
    const Node& n = t.nodes[at];
    const Vector2 parentSize = n.parent < 0 ? t.topSize : t.finalSize[static_cast<size_t>(n.parent)];
    const Vector2 parentPivot = n.parent < 0 ? t.topPivot : t.finalPivot[static_cast<size_t>(n.parent)];
    GameObject* go = n.go;
    Vector2 size = parentSize, pivot = parentPivot;
    if (n.rootCanvas) {
      const float s = t.scale[at];
      size = ScreenUnits(i);
      pivot = LeftOf(i).rect.pivot;
      if (!go->parent()) {
        // A screen-space canvas: world units are screen pixels, y upwards.
        go->localPosition = {t.screen.x * pivot.x, t.screen.y * pivot.y, go->localPosition.z};
        go->localScale = {s, s, 1};
      }
      RectTransformAccess::placedLocal(*n.rect) = go->localPosition;
      RectTransformAccess::placed(*n.rect) = true;
      LeftOf(i).local = {go->localPosition.x, go->localPosition.y};
    } else if (n.rect) {
      RectTransform& r = *n.rect;
      RectFields& f = LeftOf(i).rect;
      const Vector2 anchored = RectTransformAccess::EffectiveAnchoredPosition(r);
      if (!SameBits(anchored, f.anchoredPosition)) {
        // Moved by code: its group's next step places it back.
        f.anchoredPosition = anchored;
        r.anchoredPosition = anchored;
        t.carry.Set(i);
      }
      const float refX = f.anchorMin.x + (f.anchorMax.x - f.anchorMin.x) * f.pivot.x;
      const float refY = f.anchorMin.y + (f.anchorMax.y - f.anchorMin.y) * f.pivot.y;
      go->localPosition.x = parentSize.x * (refX - parentPivot.x) + anchored.x;
      go->localPosition.y = parentSize.y * (refY - parentPivot.y) + anchored.y;
      RectTransformAccess::placedLocal(r) = go->localPosition;
      RectTransformAccess::placed(r) = true;
      LeftOf(i).local = {go->localPosition.x, go->localPosition.y};
      size = SizeIn(f, parentSize);
      pivot = f.pivot;
    }
    const bool changed = full || !SameBits(size, t.finalSize[at]) || !SameBits(pivot, t.finalPivot[at]);
    t.finalSize[at] = size;
    t.finalPivot[at] = pivot;
    if (changed) MarkChildrenPlaced(i);
  }

  // ---------------------------------------------------------------- the pass

  void Run() {
    const int count = static_cast<int>(t.nodes.size());
    Scan();
    t.dirty.Merge(t.carry);
    t.carry.ClearAll();
    if (!full && !t.dirty.Any()) {
      t.regroup.ClearAll();
      return;
    }
    if (full) {
      for (int a = 0; a < 2; ++a) {
        t.calc[a].SetAll(count);
        t.control[a].SetAll(count);
        t.own[a].SetAll(count);
      }
      t.place.SetAll(count);
    } else {
      for (int i = t.dirty.Next(0); i >= 0; i = t.dirty.Next(i + 1)) MarkChanged(i);
    }
    t.dirty.ClearAll();
    for (int a = 0; a < 2; ++a) {
      // Children come after their parent: walking backwards visits every child before it.
      for (int i = t.calc[a].Previous(count - 1); i >= 0; i = t.calc[a].Previous(i - 1)) Calculate(i, a);
      for (int i = t.control[a].Next(0); i >= 0; i = t.control[a].Next(i + 1)) Control(i, a);
      t.calc[a].ClearAll();
      t.control[a].ClearAll();
      t.own[a].ClearAll();
      t.child[a].ClearAll();
    }
    t.regroup.ClearAll();
    for (int i = t.place.Next(0); i >= 0; i = t.place.Next(i + 1)) Place(i);
    t.place.ClearAll();
  }
};

}  // namespace

// A canvas scaler's settings; the scale follows from them and the screen.
Words<5> Read(const CanvasScaler* scaler) {
  if (!scaler) return {};
  return {static_cast<uint32_t>(scaler->uiScaleMode) + 1, Bits(scaler->referenceResolution.x),
          Bits(scaler->referenceResolution.y), Bits(scaler->matchWidthOrHeight), Bits(scaler->scaleFactor)};
}

void RunFlatPass(FlatTree& tree) {
  const Vector2 screen = ScreenPixels();
  bool full = !tree.laidOut || !SameBits(screen, tree.screen);
  for (CanvasWatch& w : tree.canvases) {
    const Words<5> now = Read(w.scaler);
    if (!full && !tree.rescale && now == w.last) continue;
    w.last = now;
    const float s = w.canvas ? w.canvas->scaleFactor() : 1.0f;
    if (Bits(s) != Bits(tree.scale[static_cast<size_t>(w.node)])) {
      tree.scale[static_cast<size_t>(w.node)] = s;
      full = true;
    }
  }
  Vector2 topSize, topPivot;
  const Node& top = tree.nodes.front();
  if (!top.go->parent() && top.rootCanvas) {
    // The screen, in the canvas's units, from its corner.
    const float s = tree.scale.front();
    topSize = {screen.x / s, screen.y / s};
    topPivot = {0, 0};
  } else {
    TopParent(*top.go, topSize, topPivot);
  }
  full = full || !SameBits(topSize, tree.topSize) || !SameBits(topPivot, tree.topPivot);
  tree.rescale = false;
  tree.topSize = topSize;
  tree.topPivot = topPivot;
  tree.screen = screen;
  Pass{tree, full}.Run();
  tree.laidOut = true;
}

}  // namespace engine::flat
