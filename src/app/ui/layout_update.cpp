/*
 * Recomputes panel layouts on request. UpdateLayout does no layout itself: it marks this panel and
 * passes the request to the nearest enabled layout above, which does the same up to the top.
 * LateUpdate then runs LayoutPass for the marked panels, where UILayout places the children itself
 * and LayoutUpdater mixes its own sums with the engine's layout components. ChildHasUpdated and
 * LayoutUpdaterSignaller are the means to notice a change and to send a request.
 */
#include "app/ui/layout_update.h"

#include <algorithm>
#include <functional>

namespace {

bool TakesPart(const engine::GameObject& child) {
  if (!child.activeSelf()) return false;
  auto* element = child.GetComponent<engine::LayoutElement>();
  return !(element && element->ignoreLayout);
}

}  // namespace

ILayoutUpdate* ParentLayoutOf(const engine::GameObject* object) {
  for (auto* g = object ? object->parent() : nullptr; g; g = g->parent())
    for (auto* layout : g->GetComponents<ILayoutUpdate>())
      if (auto* c = dynamic_cast<engine::Component*>(layout); c && c->isActiveAndEnabled()) return layout;
  return nullptr;
}

void LayoutRequests::UpdateLayout() {
  _isFrameUpdated = true;
  // Found at each request: a parent that changed since is followed.
  if (auto* parent = ParentLayoutOf(gameObject())) parent->UpdateLayout();
}

void LayoutRequests::LateUpdate() {
  // A request made in frame 10 before this call gives a pass in frames 10 and 11, then none. The
  // second pass lets a panel that ran before its children in frame 10 pick up their new sizes.
  if (_isFrameUpdated || _isPreviousFrameUpdated || isAlwaysUpdate) LayoutPass();
  _isPreviousFrameUpdated = _isFrameUpdated;
  _isFrameUpdated = false;
}

void UILayout::LayoutPass() {
  auto* panel = GetComponent<engine::RectTransform>();
  if (!panel) return;
  if (type == Type::Vertical) Vertical(*panel);
  if (type == Type::Horizontal) Horizontal(*panel);
}

void UILayout::Vertical(engine::RectTransform& panel) {
  float y = 0, total = 0, lastStep = 0;
  bool first = true;
  for (auto& child : gameObject()->children()) {
    auto* rect = child->GetComponent<engine::RectTransform>();
    if (!rect || !TakesPart(*child)) continue;
    if (first) {
      y -= padding.Top;
      total += padding.Top;
      first = false;
    }
    // Read before the anchors change, because the rect depends on them; sizeDelta below restores
    // this height.
    const float height = rect->rect().height;
    rect->pivot = {0.5f, 1};
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    // The child stretches with the panel, less the paddings: left 10 and right 20 make it 30
    // narrower and shift its centre by -5, which leaves exactly those gaps.
    rect->anchoredPosition = {(padding.Left - padding.Right) * 0.5f, y};
    rect->sizeDelta = {-(padding.Left + padding.Right), height};
    lastStep = height + spacing.y;
    y -= lastStep;
    total += lastStep;
  }
  // The spacing after the last child is taken back. Top 10, bottom 5, spacing 4 and heights 30 and
  // 20 give 68 - 4 + 5 = 69. Without children the bottom padding alone is compared with minSize.
  const float height = total - (lastStep != 0 ? spacing.y : 0) + padding.Bottom;
  panel.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, std::max(minSize.y, height));
}

void UILayout::Horizontal(engine::RectTransform& panel) {
  float x = 0, lastStep = 0;
  bool first = true;
  for (auto& child : gameObject()->children()) {
    auto* rect = child->GetComponent<engine::RectTransform>();
    if (!rect || !TakesPart(*child)) continue;
    if (first) {
      x += padding.Left;
      first = false;
    }
    const float width = rect->rect().width;
    rect->pivot = {0, 0.5f};
    rect->anchorMin = {0, 0};
    rect->anchorMax = {0, 1};
    rect->anchoredPosition = {x, (padding.Top - padding.Bottom) * 0.5f};
    rect->sizeDelta = {width, -(padding.Top + padding.Bottom)};
    lastStep = width + spacing.x;
    x += lastStep;
  }
  const float width = x - (lastStep != 0 ? spacing.x : 0) + padding.Right;
  panel.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, std::max(minSize.x, width));
}

void LayoutUpdater::LayoutPass() {
  auto* panel = GetComponent<engine::RectTransform>();
  if (!panel) return;
  if (isHorisontalLayout) {
    // There is no custom calculation in the horizontal mode: each custom flag just turns the
    // matching engine component off.
    if (!useCustomHeightFitter && sizeFitter) sizeFitter->SetLayoutHorizontal();
    if (!useCustomVerticalLayout && horizontalLayoutGroup) {
      horizontalLayoutGroup->CalculateLayoutInputHorizontal();
      horizontalLayoutGroup->SetLayoutHorizontal();
    }
    return;
  }
  if (useCustomHeightFitter) {
    // Spacing is added after the last child too: heights 30 and 20 with spacing 4 give 58.
    float height = 0;
    for (auto& child : gameObject()->children())
      if (auto* rect = child->GetComponent<engine::RectTransform>(); rect && child->activeSelf())
        height += rect->rect().height + spacing;
    panel->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
  } else if (sizeFitter) {
    sizeFitter->SetLayoutVertical();
  }
  if (useCustomVerticalLayout) {
    float y = 0;
    for (auto& child : gameObject()->children()) {
      auto* rect = child->GetComponent<engine::RectTransform>();
      if (!rect || !child->activeSelf()) continue;
      const float height = rect->rect().height;
      rect->pivot = {0.5f, 1};
      rect->anchorMin = {0, 1};
      rect->anchorMax = {1, 1};
      rect->anchoredPosition = {0, y};
      rect->sizeDelta = {-2 * horizontalPadding, height};
      y -= height + spacing;
    }
  } else if (layoutGroup) {
    // The inputs must be calculated first, since placing the children uses them.
    layoutGroup->CalculateLayoutInputVertical();
    layoutGroup->SetLayoutVertical();
  }
}

void LayoutUpdaterSignaller::TryUpdateLayout() {
  if (auto* updater = ParentLayoutOf(gameObject())) updater->UpdateLayout();
}

std::size_t ChildHasUpdated::Signature() const {
  // Multiplying by 31 before each child makes the order count, so swapping two children changes
  // the result; overflow simply wraps.
  std::size_t h = gameObject()->children().size();
  for (auto& child : gameObject()->children())
    h = h * 31 + std::hash<const void*>{}(child.get()) + (child->activeSelf() ? 1 : 0);
  return h;
}

void ChildHasUpdated::LateUpdate() {
  const std::size_t now = Signature();
  if (now == _signature) return;
  // Stored before the event, so a handler that changes the children again is noticed in the next
  // frame.
  _signature = now;
  OnChildrenUpdated.Invoke();
}
