#pragma once
// Passes the pointer's drags, the end of a drag and taps on its object on, with the pointer's
// screen position (pixels from the bottom-left corner).
#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/events.h"
#include "platform/engine/geometry.h"

namespace TesmarGroup::AudioPlayer::FullScreenPlayer {

class DragListener : public engine::Component,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IPointerClickHandler {
 public:
  engine::UnityEvent<engine::Vector2> OnDragEvent;
  engine::UnityEvent<engine::Vector2> OnEndDragEvent;
  engine::UnityEvent<engine::Vector2> OnClickEvent;

  void OnDrag(engine::PointerEventData& eventData) override { OnDragEvent.Invoke(eventData.position); }
  void OnEndDrag(engine::PointerEventData& eventData) override { OnEndDragEvent.Invoke(eventData.position); }
  // The release that ends a drag is not a tap as well.
  void OnPointerClick(engine::PointerEventData& eventData) override {
    if (!eventData.dragging) OnClickEvent.Invoke(eventData.position);
  }
};

}  // namespace TesmarGroup::AudioPlayer::FullScreenPlayer
