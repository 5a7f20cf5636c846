#pragma once
// While the shield is up, obstacles cost no heart.
#include "TesmarGroup.Runner/game_time.h"
#include "TesmarGroup.Runner/health_system.h"
#include "platform/engine/events.h"

class Shield : public TesmarGroup::Runner::GameService {
 public:
  engine::Handle<TesmarGroup::Runner::GameTime> gameTime;
  engine::Handle<TesmarGroup::Runner::HealthSystem> healthSystem;
  float additionalShieldTime = 0;  // seconds of play
  engine::UnityEvent<> healthReduced;

  // A new shield replaces the old end time, also when it ends earlier.
  void EnableShield(float duration);
  // The speed booster's pick-up values; the multiplier is not used.
  void EnableShield(float multiplier, float duration);
  void ReduceHealth();

 protected:
  void OnStartService() override { _deactivationTime = 0; }

 private:
  float RealTime() const { return gameTime ? gameTime->RealTime() : 0; }
  float _deactivationTime = 0;
};
