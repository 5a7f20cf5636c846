#pragma once
// States of the design-time state machine: entering and leaving fire design-time events.
#include "platform/engine/component.h"
#include "platform/engine/events.h"

namespace TesmarGroup::StateMachine {

class BaseState : public engine::Component {
 public:
  engine::UnityEvent<> onGoingInto;
  engine::UnityEvent<> onPassingFrom;

  // Called by the state manager only.
  virtual void OnGoingInto() { onGoingInto.Invoke(); }
  virtual void OnPassingFrom() { onPassingFrom.Invoke(); }
};

class EmptyState : public BaseState {};

}  // namespace TesmarGroup::StateMachine
