#pragma once
// Automatic layout: groups place their children in a row, a column or a grid; elements state
// their minimum, preferred and flexible sizes; fitters size their own object. Calculation runs
// children first, placement parents first, horizontal before vertical, as the engine does.
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/rect_transform.h"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// The values a layout depends on, as bits: a pass whose inputs are those of the last one has
// nothing to change and is skipped.
class LayoutInputs {
 public:
  void Add(float v) { _bits.push_back(std::bit_cast<uint32_t>(v)); }
  void Add(int v) { _bits.push_back(static_cast<uint32_t>(v)); }
  void Add(bool v) { _bits.push_back(v ? 1u : 0u); }
  void Add(Vector2 v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const void* p) { AddBits(reinterpret_cast<uintptr_t>(p)); }
  void AddBits(uint64_t bits) {
    _bits.push_back(static_cast<uint32_t>(bits));
    _bits.push_back(static_cast<uint32_t>(bits >> 32));
  }
  void Clear() { _bits.clear(); }
  bool operator==(const LayoutInputs& other) const { return _bits == other._bits; }

 private:
  std::vector<uint32_t> _bits;
};

// What a layout asks of an object. A negative value means "not set".
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Adds the design values its sizes follow from (beyond its object's rect and children);
  // false when it cannot tell, and its tree is then laid out on every pass.
  virtual bool AppendLayoutInputs(LayoutInputs& /*out*/) const { return false; }
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // Axis 0 is the width, 1 the height.
  virtual float minSize(int /*axis*/) const { return -1; }
  virtual float preferredSize(int /*axis*/) const { return -1; }
  virtual float flexibleSize(int /*axis*/) const { return -1; }
  // Among an object's elements the highest priority with a value set wins.
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  // As ILayoutElement's: the values its placement follows from, or false.
  virtual bool AppendLayoutInputs(LayoutInputs& /*out*/) const { return false; }
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Sizes its own object (fitters); runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};

// Aligned as RectTransform is, for the same reason.
class alignas(64) LayoutElement final : public Component, public ILayoutElement {
 public:
  bool ignoreLayout = false;  // the parent's group leaves this object where it is
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int priority = 1;

  float minSize(int axis) const override { return axis == 0 ? minWidth : minHeight; }
  float preferredSize(int axis) const override { return axis == 0 ? preferredWidth : preferredHeight; }
  float flexibleSize(int axis) const override { return axis == 0 ? flexibleWidth : flexibleHeight; }
  int layoutPriority() const override { return priority; }
  bool AppendLayoutInputs(LayoutInputs& out) const override;
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Collects the children it lays out (active, with a rect transform, not ignoring layout).
  void CalculateLayoutInputHorizontal() override;
  bool AppendLayoutInputs(LayoutInputs& out) const override;
  float minSize(int axis) const override { return _totalMin[axis]; }
  float preferredSize(int axis) const override { return _totalPreferred[axis]; }
  float flexibleSize(int axis) const override { return _totalFlexible[axis]; }

  const std::vector<RectTransform*>& rectChildren() const { return _rectChildren; }

 protected:
  friend struct LayoutGroupAccess;  // the layout pass sets the children and totals it worked out

  RectTransform* rectTransform() const;
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  // Where content of `requiredSpaceWithoutPadding` starts along `axis` under the alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float StartOffsetIn(int axis, float requiredSpaceWithoutPadding, float availableSpace) const;
  float GetAlignmentOnAxis(int axis) const;
  // Places a child from the left (x) or top (y) edge, with or without setting its size.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos);

  std::vector<RectTransform*> _rectChildren;
  mutable Handle<RectTransform> _rect;  // its own, once found
  float _totalMin[2] = {0, 0}, _totalPreferred[2] = {0, 0}, _totalFlexible[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool reverseArrangement = false;

  bool AppendLayoutInputs(LayoutInputs& out) const override;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class GridLayoutGroup final : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  bool AppendLayoutInputs(LayoutInputs& out) const override;
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 private:
  void SetCellsAlongAxis(int axis);
};

// Sizes its object to the minimum or preferred size its own layout elements ask for.
class ContentSizeFitter final : public Component, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  bool AppendLayoutInputs(LayoutInputs& out) const override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

// Keeps its object at `aspectRatio` (width / height) by one side or inside / around the parent.
class AspectRatioFitter final : public Component, public ILayoutSelfController {
 public:
  enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;
  bool AppendLayoutInputs(LayoutInputs& out) const override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class LayoutUtility {
 public:
  // Aggregates the object's layout elements: the highest priority that sets a value, the
  // largest value among equals; Image and Text take part with their content's size.
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);  // at least the minimum
  static float GetFlexibleSize(const RectTransform& rect, int axis);
};

class LayoutRebuilder {
 public:
  // Lays out the tree at `rect` now: calculations, placements and rects.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
};

}  // namespace engine
