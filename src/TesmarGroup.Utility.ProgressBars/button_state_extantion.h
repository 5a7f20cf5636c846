#pragma once
// A two-state button look: hidden (not interactable) or normal.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Utiles::UI {

enum class StateButtonType { Hide = 0, Normal = 1 };

class ButtonStateExtantion : public engine::Component {
 public:
  struct State {
    engine::SpritePtr imageSprite;
    engine::Color imageColor{1, 1, 1, 128.0f / 255.0f};
    engine::Color textColor{27.0f / 255.0f, 23.0f / 255.0f, 30.0f / 255.0f, 1};
  };

  engine::Handle<engine::Text> text;  // optional
  StateButtonType state = StateButtonType::Normal;
  State hide;
  State normal;
  engine::Handle<engine::Button> _button;  // design-time, else the one on its object

  void ChangeState(StateButtonType newState);
  void ChangeState(bool newState) { ChangeState(newState ? StateButtonType::Normal : StateButtonType::Hide); }
  // Applies the design-time `state`.
  void ApplyStateEditor() { ChangeState(state); }

  void Awake() override;

 private:
  void Apply(const State& look, bool interactable);
  engine::Handle<engine::Image> _image;
};

}  // namespace TesmarGroup::Utiles::UI
