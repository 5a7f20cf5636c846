/*
 * Splits a drag between a horizontal swipe and a scroll area. The first movement is kept until the
 * drag ends, and its angle to swipeDirection sends each later event the same way, as long as the
 * settings stay unchanged. A swipe moves the object, which returns to its start at the end.
 */
#include "app/ui/swipe_element.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float SwipeElement::Angle() const {
  if (!firstSwipeData) return 0;
  const engine::Vector2 a = *firstSwipeData, b = swipeDirection;
  const float la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  // A movement without direction counts as angle 0.
  if (la == 0 || lb == 0) return 0;
  // Rounding could push the cosine just past 1, where acos gives no number.
  const float cosine = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
  return std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
}

void SwipeElement::OnDrag(engine::PointerEventData& eventData) {
  const bool first = !firstSwipeData;
  if (first) {
    startPosition = eventData.position;
    startObjectLocalPosition = gameObject()->localPosition;
    firstSwipeData = eventData.delta;
    _scrollStarted = false;
  }
  if (Angle() <= maxAngle) {
    gameObject()->SetPosition(gameObject()->position() + engine::Vector3{eventData.delta.x, 0, 0});
    return;
  }
  if (!scroll) return;
  if (!_scrollStarted) {
    scroll->OnBeginDrag(eventData);
    _scrollStarted = true;
  }
  scroll->OnDrag(eventData);
}

void SwipeElement::OnEndDrag(engine::PointerEventData& eventData) {
  if (!firstSwipeData) return;
  if (Angle() <= maxAngle) {
    gameObject()->localPosition = *startObjectLocalPosition;
    if (std::abs(eventData.position.x - startPosition->x) > swipeLenght) OnSwiped.Invoke();
  } else if (scroll && _scrollStarted) {
    scroll->OnEndDrag(eventData);
  }
  startPosition.reset();
  startObjectLocalPosition.reset();
  firstSwipeData.reset();
  _scrollStarted = false;
}
