/*
 * Moves the application from one state to another; null leaves the current state and enters none.
 */
#include "TesmarGroup.StateMachine/application_state_manager.h"

namespace TesmarGroup::StateMachine {

void ApplicationStateManager::SetState(BaseState* state) {
  BaseState* current = _currentState.Get();
  if (state == current) return;
  if (current) current->OnPassingFrom();
  // Stored before entering, so GetState already returns the new state inside OnGoingInto.
  _currentState = state;
  if (state) state->OnGoingInto();
}

}  // namespace TesmarGroup::StateMachine
