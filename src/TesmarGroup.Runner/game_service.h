#pragma once
// The parts of a runner game that the facade starts, stops, pauses and resumes together.
// Per-frame work of a service runs only while ServiceEnabled, so a paused game stands still.
#include "platform/engine/component.h"

namespace TesmarGroup::Runner {

class GameService : public engine::Component {
 public:
  bool ServiceEnabled() const { return _serviceEnabled; }

  void StartService() {
    _serviceEnabled = true;
    OnStartService();
  }
  void StopService() {
    _serviceEnabled = false;
    OnStopService();
  }
  void Resume() {
    _serviceEnabled = true;
    OnResume();
  }
  void Pause() {
    _serviceEnabled = false;
    OnPause();
  }

 protected:
  virtual void OnStartService() {}
  virtual void OnStopService() {}
  virtual void OnResume() {}
  virtual void OnPause() {}

 private:
  bool _serviceEnabled = false;
};

// A multiplier of game time; 1 is normal speed.
class GameSpeed : public GameService {
 public:
  virtual float Speed() const = 0;
};

class SimpleGameSpeed : public GameSpeed {
 public:
  float speed = 1;
  float Speed() const override { return speed; }
};

// Marks the player's figure; others find its transform through it.
class PlayerFacade : public GameService {};

}  // namespace TesmarGroup::Runner
