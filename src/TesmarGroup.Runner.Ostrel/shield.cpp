/*
 * Ignores hits up to and including an end time on the game's clock, then passes them to health.
 */
#include "TesmarGroup.Runner.Ostrel/shield.h"

void Shield::EnableShield(float duration) { _deactivationTime = RealTime() + duration + additionalShieldTime; }

void Shield::EnableShield(float, float duration) { EnableShield(duration); }

void Shield::ReduceHealth() {
  if (RealTime() <= _deactivationTime) return;
  if (auto* health = healthSystem.Get()) health->ReduceHealth();
  healthReduced.Invoke();
}
