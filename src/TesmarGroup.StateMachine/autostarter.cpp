/*
 * Chooses the starting state by whether the preference key exists and hands it to the state
 * manager.
 */
#include "TesmarGroup.StateMachine/autostarter.h"

#include "TesmarGroup.StateMachine/application_state_manager.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::StateMachine {

void Autostarter::Start() {
  auto* manager = ApplicationStateManager::Instance();
  if (engine::PlayerPrefs::HasKey(PLAYER_PREFS_KEY)) {
    manager->SetState(startState.Get());
    return;
  }
  // Written before the state is entered, so code run by that state already finds the key.
  engine::PlayerPrefs::SetInt(PLAYER_PREFS_KEY, 1);
  manager->SetState(startStateOnFirstStart ? startStateOnFirstStart.Get() : startState.Get());
}

}  // namespace TesmarGroup::StateMachine
