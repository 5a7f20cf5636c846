#pragma once
// Holds the current state; a change leaves the old state before entering the new one, and
// setting the current state again changes nothing.
#include "TesmarGroup.StateMachine/base_state.h"
#include "TesmarGroup.Utility/singleton.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"

namespace TesmarGroup::StateMachine {

class ApplicationStateManager : public TesmarGroup::Singleton<ApplicationStateManager> {
 public:
  static constexpr const char* FullName = "ApplicationStateManager";

  engine::UnityEvent<> OnStart;

  void SetState(BaseState* state);
  BaseState* GetState() const { return _currentState.Get(); }

  void Start() override { OnStart.Invoke(); }

 private:
  engine::Handle<BaseState> _currentState;
};

}  // namespace TesmarGroup::StateMachine
