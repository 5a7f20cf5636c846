#pragma once
// A slider that says when the user holds it and when they let go, so that a view following
// the clip does not fight the finger and seeks once, on release.
#include "platform/engine/event_system.h"
#include "platform/engine/events.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::AudioPlayer {

class ExtendedSlider : public engine::Slider, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  // The normalized value when the finger lifts.
  engine::Event<float> OnRelease;

  bool isHeld() const { return _held; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnDisable() override { _held = false; }

 private:
  bool _held = false;
};

}  // namespace TesmarGroup::AudioPlayer
