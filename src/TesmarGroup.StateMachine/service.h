/*
 * Defines the contract between a setup state and its services, with a base component that stores
 * the client.
 */
#pragma once
// Services act on the client that an object-setup state hands them while it is current.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"

namespace TesmarGroup::StateMachine {

// ObjectSetupState finds implementations by this interface on its own object, calling SetClient
// before EnableService.
class IService {
 public:
  virtual ~IService() = default;
  virtual void SetClient(engine::GameObject* client) = 0;
  virtual void EnableService() = 0;
  virtual void DisableService() = 0;
};

class ServiceWrapper : public engine::Component, public IService {
 public:
  engine::Handle<engine::GameObject> Client;

  // The client may be null when the state has none, so services must check it before use.
  void SetClient(engine::GameObject* client) override { Client = client; }
  void EnableService() override {}
  void DisableService() override {}

  // True only if both touches moved; one resting finger makes it false.
  static bool FingersAreMoved(const engine::Touch& fingerTouch1, const engine::Touch& fingerTouch2) {
    return fingerTouch1.phase == engine::TouchPhase::Moved && fingerTouch2.phase == engine::TouchPhase::Moved;
  }
};

}  // namespace TesmarGroup::StateMachine
