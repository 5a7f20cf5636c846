/*
 * Turns the pointer's screen position into the slider's value and treats the time from press to
 * release as a selection. Press and release move the handle before they fire their events, so
 * listeners get the value at the finger's place. Once the selection is gone, as after a disable,
 * further drags and the release do nothing.
 */
#include "TesmarGroup.AudioPlayer/full_screen_player/extended_slider.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/rect_transform.h"

namespace TesmarGroup::AudioPlayer::FullScreenPlayer {

void ExtendedSlider::MoveTo(engine::Vector2 screenPosition) {
  auto* rect = GetComponent<engine::RectTransform>();
  engine::Vector2 local;
  if (!rect || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPosition, local)) return;
  const engine::Rect area = rect->rect();
  if (area.width <= 0) return;
  // Measured from the rect's left edge, since local x need not start at 0: with an area from -100
  // and 200 wide, local x = 50 gives 0.75. A finger beyond either end stays at 0 or 1.
  set_normalizedValue(std::clamp((local.x - area.x) / area.width, 0.0f, 1.0f));
}

void ExtendedSlider::OnPointerDown(engine::PointerEventData& eventData) {
  MoveTo(eventData.position);
  _isSelected = true;
  OnSelectSlider.Invoke(normalizedValue());
}

void ExtendedSlider::OnDrag(engine::PointerEventData& eventData) {
  if (_isSelected) MoveTo(eventData.position);
}

void ExtendedSlider::OnPointerUp(engine::PointerEventData& eventData) {
  if (!_isSelected) return;
  MoveTo(eventData.position);
  // Cleared before the event, so that a listener already finds IsSelected() false.
  _isSelected = false;
  OnDeselectSlider.Invoke(normalizedValue());
}

}  // namespace TesmarGroup::AudioPlayer::FullScreenPlayer

namespace {

// Content sets its range and value as it does a plain slider's.
const engine::ComponentType& kExtendedSlider =
    engine::RegisterComponent<TesmarGroup::AudioPlayer::FullScreenPlayer::ExtendedSlider>(
        "TesmarGroup.AudioPlayer.FullScreenPlayer.ExtendedSlider")
        .Field("wholeNumbers", &engine::Slider::wholeNumbers)
        .Property("minValue", &engine::Slider::set_minValue)
        .Property("maxValue", &engine::Slider::set_maxValue)
        .Property("value", &engine::Slider::SetValueWithoutNotify)
        .Field("onValueChanged", &engine::Slider::onValueChanged);

}  // namespace
