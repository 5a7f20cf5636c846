/*
 * Brackets a touch on the slider with a held flag: the press sets it, the release clears it and
 * reports the final normalized value once. A release without a press still on record, as after a
 * disable in between, reports nothing.
 */
#include "TesmarGroup.AudioPlayer/extended_slider.h"

#include "platform/engine/component_registry.h"

namespace TesmarGroup::AudioPlayer {

void ExtendedSlider::OnPointerDown(engine::PointerEventData&) { _held = true; }

void ExtendedSlider::OnPointerUp(engine::PointerEventData&) {
  if (!_held) return;
  // Cleared before the event, so that a listener asking isHeld() already finds the slider free.
  _held = false;
  OnRelease.Invoke(normalizedValue());
}

}  // namespace TesmarGroup::AudioPlayer

namespace {

// Content sets its range and value as it does a plain slider's.
const engine::ComponentType& kExtendedSlider =
    engine::RegisterComponent<TesmarGroup::AudioPlayer::ExtendedSlider>("TesmarGroup.AudioPlayer.ExtendedSlider")
        .Field("wholeNumbers", &engine::Slider::wholeNumbers)
        .Property("minValue", &engine::Slider::set_minValue)
        .Property("maxValue", &engine::Slider::set_maxValue)
        .Property("value", &engine::Slider::SetValueWithoutNotify)
        .Field("onValueChanged", &engine::Slider::onValueChanged);

}  // namespace
