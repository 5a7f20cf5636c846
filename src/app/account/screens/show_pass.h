#pragma once
// The eye toggle beside a password field: on shows the typed text, off hides it.
#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class ShowPass : public engine::Component {
 public:
  engine::Handle<engine::InputField> input;
  engine::Handle<engine::Image> image;
  engine::SpritePtr show;
  engine::SpritePtr disable;

  void Awake() override;
  void TonglePass();

 private:
  engine::Handle<engine::Toggle> _toggle;
};
