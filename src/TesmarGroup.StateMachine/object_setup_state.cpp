/*
 * Prepares a client object for the services beside this state on entering, and switches those
 * services off on leaving.
 */
#include "TesmarGroup.StateMachine/object_setup_state.h"

namespace TesmarGroup::StateMachine {

std::vector<IService*> ObjectSetupState::Services() const {
  return gameObject() ? gameObject()->GetComponents<IService>() : std::vector<IService*>{};
}

void ObjectSetupState::DistributeInfo(engine::GameObject* client) {
  for (IService* service : Services()) service->SetClient(client);
}

// The order matters: the client is active and known to every service before the first one is
// enabled.
void ObjectSetupState::OnGoingInto() {
  onGoingInto.Invoke();
  if (Client) Client->SetActive(true);
  DistributeInfo(Client.Get());
  for (IService* service : Services()) service->EnableService();
}

// Services are disabled before the event fires, so its listeners run after they have been told to
// stop.
void ObjectSetupState::OnPassingFrom() {
  for (IService* service : Services()) service->DisableService();
  onPassingFrom.Invoke();
}

}  // namespace TesmarGroup::StateMachine
