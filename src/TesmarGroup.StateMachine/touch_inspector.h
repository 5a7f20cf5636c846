#pragma once
// Turns the number of fingers on the screen into one-, two- or three-finger events, once per
// frame. Subscriptions are replaced atomically and may be bound to a component.
#include "TesmarGroup.Utility/singleton.h"
#include "platform/engine/events.h"
#include "platform/engine/input.h"

namespace TesmarGroup::StateMachine {

class TouchInspector : public TesmarGroup::Singleton<TouchInspector> {
 public:
  static constexpr const char* FullName = "TouchInspector";

  engine::Event<const engine::Touch&> OnOneTouch;
  engine::Event<const engine::Touch&, const engine::Touch&> OnTwoTouch;
  engine::Event<const engine::Touch&, const engine::Touch&, const engine::Touch&> OnThreeTouch;

  void Update() override;
};

}  // namespace TesmarGroup::StateMachine
