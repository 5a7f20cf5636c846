#pragma once
// A slider that says when the user takes it and lets it go, so that a view following the clip
// does not fight the finger and seeks once, on release. The finger moves the handle along the
// slider's width.
#include "platform/engine/event_system.h"
#include "platform/engine/events.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::AudioPlayer::FullScreenPlayer {

class ExtendedSlider : public engine::Slider,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IDragHandler {
 public:
  // The normalized value (0..1) when the finger comes down and when it lifts.
  engine::Event<float> OnSelectSlider;
  engine::Event<float> OnDeselectSlider;

  bool IsSelected() const { return _isSelected; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnDisable() override { _isSelected = false; }

 private:
  // The value under the pointer; a slider without a rect on the screen keeps its value.
  void MoveTo(engine::Vector2 screenPosition);

  bool _isSelected = false;
};

}  // namespace TesmarGroup::AudioPlayer::FullScreenPlayer
