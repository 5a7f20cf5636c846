#include "TesmarGroup.AudioPlayer/extended_slider.h"

namespace TesmarGroup::AudioPlayer {

void ExtendedSlider::OnPointerDown(engine::PointerEventData&) { _held = true; }

void ExtendedSlider::OnPointerUp(engine::PointerEventData&) {
  if (!_held) return;
  _held = false;
  OnRelease.Invoke(normalizedValue());
}

}  // namespace TesmarGroup::AudioPlayer
