#pragma once
// A state that hands its client to the services on its own object and enables them while it
// is current.
#include <vector>

#include "TesmarGroup.StateMachine/base_state.h"
#include "TesmarGroup.StateMachine/service.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace TesmarGroup::StateMachine {

class ObjectSetupState : public BaseState {
 public:
  engine::Handle<engine::GameObject> Client;

  void OnGoingInto() override;
  // The client stays active.
  void OnPassingFrom() override;
  void DistributeInfo(engine::GameObject* client);

 private:
  std::vector<IService*> Services() const;
};

}  // namespace TesmarGroup::StateMachine
