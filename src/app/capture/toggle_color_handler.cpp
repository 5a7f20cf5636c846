/*
 * Ties a toggle to the graphic on this object. Awake finds both and adds one listener, chosen by
 * _useSpritesInstead, that passes each change to ToggleSprite or ToggleColor. Adding the listener
 * does not touch the graphic, so the starting state needs a call to Toggle.
 */
#include "app/capture/toggle_color_handler.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void ToggleColorHandler::Awake() {
  // The first match wins: an Image before a RawImage before a Text.
  if (auto* image = GetComponent<engine::Image>())
    _graphic = image;
  else if (auto* raw = GetComponent<engine::RawImage>())
    _graphic = raw;
  else if (auto* text = GetComponent<engine::Text>())
    _graphic = text;
  // A toggle assigned through the field takes precedence over one on this object.
  if (!_toggle) _toggle = GetComponent<engine::Toggle>();
  auto* toggle = _toggle.Get();
  if (!toggle) {
    engine::Debug::LogWarning("ToggleColorHandler has no toggle");
    return;
  }
  // The toggle may outlive this component, so the listeners hold a handle and resolve it on each
  // call instead of keeping `this`.
  engine::Handle<ToggleColorHandler> self(this);
  // The listener's mode is fixed here; changing _useSpritesInstead later affects only Toggle.
  if (_useSpritesInstead) {
    _image = GetComponent<engine::Image>();
    if (!_image) engine::Debug::LogError("Cannot cast graphic to image.");
    toggle->onValueChanged.AddListener([self](bool on) {
      if (auto* handler = self.Get()) handler->ToggleSprite(on);
    });
  } else {
    toggle->onValueChanged.AddListener([self](bool on) {
      if (auto* handler = self.Get()) handler->ToggleColor(on);
    });
  }
}

void ToggleColorHandler::Toggle(bool isOn) {
  if (_useSpritesInstead)
    ToggleSprite(isOn);
  else
    ToggleColor(isOn);
}

void ToggleColorHandler::ToggleColor(bool isOn) {
  const engine::Color colour = isOn ? _selectedColor : _deselectedColor;
  engine::Component* graphic = _graphic.Get();
  // A missing graphic makes each cast yield null, so nothing is coloured.
  if (auto* image = dynamic_cast<engine::Image*>(graphic))
    image->color = colour;
  else if (auto* raw = dynamic_cast<engine::RawImage*>(graphic))
    raw->color = colour;
  else if (auto* text = dynamic_cast<engine::Text*>(graphic))
    text->color = colour;
}

void ToggleColorHandler::ToggleSprite(bool isOn) {
  // _image is looked up only in sprite mode; otherwise this call does nothing.
  if (auto* image = _image.Get()) image->sprite = isOn ? _selectedSprite : _deselectedSprite;
}

namespace {
const engine::ComponentType& kToggleColorHandler =
    engine::RegisterComponent<ToggleColorHandler>("ToggleColorHandler")
        .Field("_toggle", &ToggleColorHandler::_toggle)
        .Field("_useSpritesInstead", &ToggleColorHandler::_useSpritesInstead)
        .Field("_selectedColor", &ToggleColorHandler::_selectedColor)
        .Field("_deselectedColor", &ToggleColorHandler::_deselectedColor)
        .Field("_selectedSprite", &ToggleColorHandler::_selectedSprite)
        .Field("_deselectedSprite", &ToggleColorHandler::_deselectedSprite)
        .Operation("Toggle", &ToggleColorHandler::Toggle);
}  // namespace
