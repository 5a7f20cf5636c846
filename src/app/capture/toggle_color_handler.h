#pragma once
// Shows a toggle's state on its graphic: a colour, or a sprite when `_useSpritesInstead`.
#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class ToggleColorHandler : public engine::Component {
 public:
  engine::Handle<engine::Toggle> _toggle;
  bool _useSpritesInstead = false;
  engine::Color _selectedColor;
  engine::Color _deselectedColor;
  engine::SpritePtr _selectedSprite;
  engine::SpritePtr _deselectedSprite;

  void Awake() override;
  // Applies the current mode, for use before the first change.
  void Toggle(bool isOn);
  void ToggleColor(bool isOn);
  void ToggleSprite(bool isOn);

 private:
  // The graphic on this object: an image, a raw image or a label.
  engine::Handle<engine::Component> _graphic;
  engine::Handle<engine::Image> _image;
};
