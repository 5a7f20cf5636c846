#pragma once
// A list element that acts on a swipe in its direction and hands every other drag to its
// scroll view: only a gesture whose first step lies within `maxAngle` of `swipeDirection`
// moves the element, and it fires OnSwiped when released far enough.
#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class SwipeElement : public engine::Component, public engine::IDragHandler, public engine::IEndDragHandler {
 public:
  engine::UnityEvent<> OnSwiped;
  engine::Handle<engine::ScrollRect> scroll;
  engine::Vector2 swipeDirection{1, 0};
  float maxAngle = 15;
  float swipeLenght = 400;

  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

  // Degrees between the gesture's first step and the direction; 0 when either has no length.
  float Angle() const;

 private:
  std::optional<engine::Vector2> startPosition;
  std::optional<engine::Vector3> startObjectLocalPosition;
  std::optional<engine::Vector2> firstSwipeData;
  bool _scrollStarted = false;
};
