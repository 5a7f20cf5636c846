/*
 * Applies one of two looks to a button's image and label, and sets whether it can be pressed.
 */
#include "TesmarGroup.Utility.ProgressBars/button_state_extantion.h"

namespace TesmarGroup::Utiles::UI {

void ButtonStateExtantion::Awake() {
  _image = GetComponent<engine::Image>();
  // A button assigned at design time takes precedence.
  if (!_button) _button = GetComponent<engine::Button>();
}

void ButtonStateExtantion::ChangeState(StateButtonType newState) {
  switch (newState) {
    case StateButtonType::Normal: Apply(normal, true); break;
    case StateButtonType::Hide: Apply(hide, false); break;
    // A value outside the enum leaves both the look and `state` as they were.
    default: return;
  }
  state = newState;
}

void ButtonStateExtantion::Apply(const State& look, bool interactable) {
  // ChangeState may be called before Awake, so the image is looked up here if still unset.
  if (!_image) _image = GetComponent<engine::Image>();
  if (_image) {
    _image->color = look.imageColor;
    _image->sprite = look.imageSprite;
  }
  if (text) text->color = look.textColor;
  if (_button) _button->interactable = interactable;
}

}  // namespace TesmarGroup::Utiles::UI
