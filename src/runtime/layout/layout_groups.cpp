/*
 * Works out the room that rows, columns and grids ask for, places their children in it, lets
 * fitters size their own object, and registers these components with their fields. A layout pass
 * takes four steps in order: horizontal calculation, horizontal placement, vertical calculation,
 * vertical placement. The horizontal calculation gathers the child list that the later steps
 * reuse, and rows and columns place from the totals their calculation left for that axis. Widths
 * are settled before heights are calculated, so a height may follow from a width.
 * AppendLayoutInputs reports the settings behind a result, which lets a pass skip an unchanged
 * tree.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/layout.h"
#include "runtime/layout/group_arithmetic.h"
#include "runtime/layout/rect_math.h"

namespace engine {

namespace {
// An object may carry several layout elements; one live element with the flag set is enough. A
// disabled element has no say, so its object is laid out again.
bool IgnoresLayout(const GameObject& go) {
  for (auto* e : go.GetComponents<LayoutElement>())
    if (e->isActiveAndEnabled() && e->ignoreLayout) return true;
  return false;
}

// Does not clamp t; the caller below limits it to 0..1.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// ---------------------------------------------------------------- LayoutGroup

RectTransform* LayoutGroup::rectTransform() const {
  // The cached pointer is dropped once its rect is due for destruction, and looked up again. The
  // result can still be null, so callers check it.
  if (RectTransform* r = _rect.Get(); r && !r->IsDestroyRequested()) return r;
  _rect = GetComponent<RectTransform>();
  return _rect.Get();
}

// Must run before the other three steps, which read _rectChildren without refreshing it.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  _rectChildren.clear();
  // During a component pass the children come from the pass's own tree. Otherwise PassRectChildren
  // returns false without having added anything, and the loop below walks the hierarchy by the
  // same rules.
  if (!gameObject() || PassRectChildren(*gameObject(), _rectChildren)) return;
  for (const auto& child : gameObject()->children()) {
    if (!child->activeInHierarchy() || child->IsDestroyRequested()) continue;
    auto* r = child->GetComponent<RectTransform>();
    if (!r || IgnoresLayout(*child)) continue;
    _rectChildren.push_back(r);
  }
}

// Keeps the totals for SetChildrenAlongAxis, which reads them back when it shares out the actual
// size. Axis 0 is horizontal, 1 vertical.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  _totalMin[axis] = totalMin;
  _totalPreferred[axis] = totalPreferred;
  _totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const { return GroupAlignment(*this, axis); }

// Measures the group's own rect; callers that already hold its size use StartOffsetIn directly.
// Without a rect the available room counts as 0.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const RectTransform* r = rectTransform();
  const float available = r ? (axis == 0 ? r->rect().width : r->rect().height) : 0;
  return StartOffsetIn(axis, requiredSpaceWithoutPadding, available);
}

float LayoutGroup::StartOffsetIn(int axis, float requiredSpaceWithoutPadding, float available) const {
  return GroupStartOffset(*this, axis, requiredSpaceWithoutPadding, available);
}

// Positions are insets from the left or top edge, so a growing pos moves right or down, although
// rect coordinates run upwards.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// For children whose size the group does not control: the current sizeDelta is handed back as the
// size.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  if (!child) return;
  SetChildAlongAxis(child, axis, pos, child->sizeDelta[axis]);
}

// ---------------------------------------------------------------- rows and columns

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  // An uncontrolled child asks for exactly the size it has, so its minimum and preferred sizes are
  // equal and it cannot be squeezed.
  if (!controlSize) {
    min = child->sizeDelta[axis];
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(*child, axis);
    preferred = LayoutUtility::GetPreferredSize(*child, axis);
    flexible = LayoutUtility::GetFlexibleSize(*child, axis);
  }
  // Raises a flexible size of 0 to 1 but leaves 3 at 3. This holds for uncontrolled children too:
  // their cell grows while they keep their size.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Along the group's direction the children's sizes add up; across it the largest one decides. With
// padding 10, spacing 5 and minimums 50 and 30, the first gives 10 + 50 + 5 + 30 = 95 and the
// second 10 + 50 = 60.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True for a row's height and a column's width, the two cases where children lie side by side
  // rather than one after another on this axis.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : _rectChildren) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added a spacing after each child, so the last one is taken back. An empty group added
  // none and must stay at its padding.
  if (!alongOtherAxis && !_rectChildren.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Keeps preferred from falling below minimum, so the interpolation in SetChildrenAlongAxis never
  // divides by a negative range.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Needs the child list and the totals from this axis's calculation, and the group's own size as it
// stands after its parent placed it.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const RectTransform* self = rectTransform();
  if (!self) return;
  const Rect own = self->rect();
  const float size = axis == 0 ? own.width : own.height;
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignmentOnAxis = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const int count = static_cast<int>(_rectChildren.size());
  // Reversing changes only which child comes next; positions still advance from the left or top.
  // With three children, step 0 takes index 2.
  auto childAt = [&](int i) { return _rectChildren[reverseArrangement ? count - 1 - i : i]; };

  if (alongOtherAxis) {
    const float innerSize = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (int i = 0; i < count; ++i) {
      RectTransform* child = childAt(i);
      float min, preferred, flexible;
      GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      // With size 100 and padding 20 the inner size is 80. A child with minimum 20 and preferred
      // 50 gets 50, or 80 if flexible; a minimum of 90 gets 90 and overflows. The inner std::max
      // keeps the upper bound from dropping below the lower, which std::clamp requires.
      const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = StartOffsetIn(axis, required, size);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // The child keeps its size and is aligned within its cell: a cell of 80, a child of 50 and
        // alignment 0.5 shift it by 15.
        const float offsetInCell = (required - child->sizeDelta[axis]) * alignmentOnAxis;
        SetChildAlongAxis(child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float pos = axis == 0 ? padding.left : padding.top;
  float itemFlexibleMultiplier = 0;
  const float surplus = size - _totalPreferred[axis];
  if (surplus > 0) {
    // If nobody is flexible, the children move as one block by the alignment; StartOffsetIn wants
    // the size without padding. Otherwise the surplus is split by weight: size 200, preferred 140
    // and total flexibility 3 give 20 per unit, so a child with flexibility 2 gains 40.
    if (_totalFlexible[axis] == 0)
      pos = StartOffsetIn(axis, _totalPreferred[axis] - (axis == 0 ? padding.horizontal() : padding.vertical()), size);
    else if (_totalFlexible[axis] > 0)
      itemFlexibleMultiplier = surplus / _totalFlexible[axis];
  }
  // Between minimum and preferred all children grow by the same fraction: totals of 100 and 200 in
  // a size of 150 give 0.5, so a child asking for 40 to 80 gets 60. Below the minimum it stays 0
  // and the children overflow. Equal totals are skipped to avoid dividing by zero.
  float minMaxLerp = 0;
  if (_totalMin[axis] != _totalPreferred[axis])
    minMaxLerp = std::clamp((size - _totalMin[axis]) / (_totalPreferred[axis] - _totalMin[axis]), 0.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    RectTransform* child = childAt(i);
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    const float childSize = Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - child->sizeDelta[axis]) * alignmentOnAxis;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // Advances by the cell, not by the child's own size, so an uncontrolled child leaves the rest
    // of its cell empty.
    pos += childSize + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base call gathers the children that CalcAlongAxis then measures, so it has to come first.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
// Reuses the children gathered by the horizontal calculation.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

// Same steps as the row; passing true swaps which axis adds up and which takes the largest.
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------- grid

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int count = static_cast<int>(_rectChildren.size());
  int minColumns = 0, preferredColumns = 0;
  if (constraint == Constraint::FixedColumnCount) {
    // At least one column, even when the count is set to 0 or less; the divisions by
    // constraintCount guard themselves the same way.
    minColumns = preferredColumns = std::max(1, constraintCount);
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up to hold all children: 7 in 3 rows need 3 columns. The 0.001 keeps a quotient a
    // hair above a whole number from adding a column.
    minColumns = preferredColumns =
        static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
  } else {
    // Can shrink to one column but prefers a roughly square grid: 10 children ask for 4 columns.
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  }
  // Each column brings one spacing and the last is taken back: 3 columns of 100 with spacing 10
  // and padding 20 make 340. The -1 states no flexible size, as negative values are passed over
  // when sizes are aggregated.
  SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                        padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int count = static_cast<int>(_rectChildren.size());
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = std::max(1, constraintCount);
  } else {
    // Uses the width set by the horizontal placement, so it must not run earlier. Adding one
    // spacing makes an exact fit divide evenly: width 320, no padding, cells of 100 and spacing 10
    // give 330 / 110 = 3 columns. The 0.001 keeps rounding from losing the third.
    const float width = rectTransform() ? rectTransform()->rect().width : 0;
    const int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                   (cellSize.x + spacing.x))));
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
  }
  const float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
  // The row count is settled by now, so minimum and preferred height are the same.
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const int count = static_cast<int>(_rectChildren.size());
  if (axis == 0) {
    // Sizes first; positions need both axes and come with the vertical step.
    for (RectTransform* child : _rectChildren) {
      // Both anchors sit on the parent's top left corner; since they coincide, sizeDelta is the
      // cell's full size.
      child->anchorMin = {0, 1};
      child->anchorMax = {0, 1};
      child->sizeDelta = cellSize;
    }
    return;
  }
  if (count == 0) return;
  // Both dimensions are final only in the vertical step, which is why it writes the x positions as
  // well.
  const Rect own = rectTransform() ? rectTransform()->rect() : Rect{};
  const GridCells cells = ArrangeGrid(*this, count, {own.width, own.height});
  for (int i = 0; i < count; ++i) {
    const Vector2 inset = GridCellInset(*this, cells, i);
    SetChildAlongAxis(_rectChildren[i], 0, inset.x, cellSize.x);
    SetChildAlongAxis(_rectChildren[i], 1, inset.y, cellSize.y);
  }
}

// ---------------------------------------------------------------- fitters

void ContentSizeFitter::SetLayoutHorizontal() {
  auto* r = GetComponent<RectTransform>();
  if (!r || horizontalFit == FitMode::Unconstrained) return;
  r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, horizontalFit == FitMode::MinSize
                                                                    ? LayoutUtility::GetMinSize(*r, 0)
                                                                    : LayoutUtility::GetPreferredSize(*r, 0));
}

// Runs after the vertical calculation, so a label's preferred height already reflects the width it
// wraps at.
void ContentSizeFitter::SetLayoutVertical() {
  auto* r = GetComponent<RectTransform>();
  if (!r || verticalFit == FitMode::Unconstrained) return;
  r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, verticalFit == FitMode::MinSize
                                                                  ? LayoutUtility::GetMinSize(*r, 1)
                                                                  : LayoutUtility::GetPreferredSize(*r, 1));
}

void AspectRatioFitter::SetLayoutHorizontal() {
  auto* r = GetComponent<RectTransform>();
  // A ratio of 0 or less would break the divisions below, so it leaves the rect untouched.
  if (!r || aspectRatio <= 0) return;
  switch (aspectMode) {
    case AspectMode::HeightControlsWidth:
      r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, r->rect().height * aspectRatio);
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      // Anchors stretched over the parent make sizeDelta the difference from the parent's size,
      // which is what delta holds.
      r->anchorMin = {0, 0};
      r->anchorMax = {1, 1};
      r->anchoredPosition = {0, 0};
      const Vector2 parent = r->parentSize();
      Vector2 delta{0, 0};
      // The comparison is true when the parent is wider than the ratio; fitting and enveloping
      // then adjust opposite axes. For a 200 by 100 parent and ratio 1, fitting sets delta.x to
      // -100 (100 by 100), enveloping sets delta.y to 100 (200 by 200).
      if ((parent.y * aspectRatio < parent.x) ^ (aspectMode == AspectMode::FitInParent))
        delta.y = parent.x / aspectRatio - parent.y;
      else
        delta.x = parent.y * aspectRatio - parent.x;
      r->sizeDelta = delta;
      break;
    }
    default: break;
  }
}

// Handles the one mode that needs the finished width: 300 at ratio 1.5 gives a height of 200.
void AspectRatioFitter::SetLayoutVertical() {
  auto* r = GetComponent<RectTransform>();
  if (!r || aspectRatio <= 0) return;
  if (aspectMode == AspectMode::WidthControlsHeight)
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, r->rect().width / aspectRatio);
}

}  // namespace engine

namespace engine {

namespace {

// These namespace-level references register their components during static initialization, before
// any code here is called by a pass.
const ComponentType& kLayoutElement = RegisterComponent<LayoutElement>("LayoutElement")
                                          .Field("ignoreLayout", &LayoutElement::ignoreLayout)
                                          .Field("minWidth", &LayoutElement::minWidth)
                                          .Field("minHeight", &LayoutElement::minHeight)
                                          .Field("preferredWidth", &LayoutElement::preferredWidth)
                                          .Field("preferredHeight", &LayoutElement::preferredHeight)
                                          .Field("flexibleWidth", &LayoutElement::flexibleWidth)
                                          .Field("flexibleHeight", &LayoutElement::flexibleHeight)
                                          .Field("priority", &LayoutElement::priority);

// Rows and columns share their settings, so one template registers both; a field added here
// reaches the two of them.
template <class G>
RegisterComponent<G> LineGroup(const char* name) {
  return std::move(RegisterComponent<G>(name)
                       .Field("spacing", &G::spacing)
                       .Field("childForceExpandWidth", &G::childForceExpandWidth)
                       .Field("childForceExpandHeight", &G::childForceExpandHeight)
                       .Field("childControlWidth", &G::childControlWidth)
                       .Field("childControlHeight", &G::childControlHeight)
                       .Field("reverseArrangement", &G::reverseArrangement));
}
const ComponentType& kHorizontalLayoutGroup = LineGroup<HorizontalLayoutGroup>("HorizontalLayoutGroup");
const ComponentType& kVerticalLayoutGroup = LineGroup<VerticalLayoutGroup>("VerticalLayoutGroup");

const ComponentType& kGridLayoutGroup = RegisterComponent<GridLayoutGroup>("GridLayoutGroup")
                                            .Field("cellSize", &GridLayoutGroup::cellSize)
                                            .Field("spacing", &GridLayoutGroup::spacing)
                                            .Field("constraintCount", &GridLayoutGroup::constraintCount);

// Enum fields also take a table pairing each name with its value; a new fit mode needs an entry in
// both tables.
const ComponentType& kContentSizeFitter = RegisterComponent<ContentSizeFitter>("ContentSizeFitter")
                                              .Field("horizontalFit", &ContentSizeFitter::horizontalFit,
                                                     {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                                                      {"MinSize", ContentSizeFitter::FitMode::MinSize},
                                                      {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}})
                                              .Field("verticalFit", &ContentSizeFitter::verticalFit,
                                                     {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                                                      {"MinSize", ContentSizeFitter::FitMode::MinSize},
                                                      {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}});

}  // namespace

// ---- what each one's layout follows from ----

bool LayoutElement::AppendLayoutInputs(LayoutInputs& out) const {
  // A setting that affects layout has to be added here. The component pass compares this list with
  // the last one and does nothing when rects and settings match, so a forgotten setting would
  // change without effect. Returning true says the list is complete.
  out.Add(ignoreLayout);
  out.Add(minWidth);
  out.Add(minHeight);
  out.Add(preferredWidth);
  out.Add(preferredHeight);
  out.Add(flexibleWidth);
  out.Add(flexibleHeight);
  out.Add(priority);
  return true;
}

// Child sizes are not listed: the pass gathers rects itself and asks the children's own elements.
bool LayoutGroup::AppendLayoutInputs(LayoutInputs& out) const {
  out.Add(padding.left);
  out.Add(padding.right);
  out.Add(padding.top);
  out.Add(padding.bottom);
  out.Add(static_cast<int>(childAlignment));
  return true;
}

bool HorizontalOrVerticalLayoutGroup::AppendLayoutInputs(LayoutInputs& out) const {
  // Without the base call, changes to padding or alignment would go unnoticed.
  LayoutGroup::AppendLayoutInputs(out);
  out.Add(spacing);
  out.Add(childForceExpandWidth);
  out.Add(childForceExpandHeight);
  out.Add(childControlWidth);
  out.Add(childControlHeight);
  out.Add(reverseArrangement);
  return true;
}

bool GridLayoutGroup::AppendLayoutInputs(LayoutInputs& out) const {
  LayoutGroup::AppendLayoutInputs(out);
  out.Add(cellSize);
  out.Add(spacing);
  out.Add(static_cast<int>(startCorner));
  out.Add(static_cast<int>(startAxis));
  out.Add(static_cast<int>(constraint));
  out.Add(constraintCount);
  return true;
}

bool ContentSizeFitter::AppendLayoutInputs(LayoutInputs& out) const {
  // Only the modes are its own; the sizes it fits to follow from inputs that other components and
  // contents report.
  out.Add(static_cast<int>(horizontalFit));
  out.Add(static_cast<int>(verticalFit));
  return true;
}

bool AspectRatioFitter::AppendLayoutInputs(LayoutInputs& out) const {
  out.Add(static_cast<int>(aspectMode));
  out.Add(aspectRatio);
  return true;
}

}  // namespace engine
