/*
 * Keeps a health count that never drops below 0, announces it, and lights a row of hearts to match
 * a given count.
 */
#include "TesmarGroup.Runner/health_system.h"

#include <algorithm>

#include "TesmarGroup.Runner/runner_events.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner {

void HealthSystem::SetHealth(int value) {
  value = std::max(value, 0);
  // Only the report depends on a change; onHealthChanged is raised on every call, so a view is
  // also refreshed when a game starts at full health again.
  const bool changed = value != _health;
  _health = value;
  if (changed) RunnerEvents::Report("health", _health);
  onHealthChanged.Invoke(_health);
  if (_health == 0) onDie.Invoke();
}

void Heart::Enable() {
  if (!_state) onEnable.Invoke();
  _state = true;
}

void Heart::Disable() {
  if (_state) onDisable.Invoke();
  _state = false;
}

void Heart::SetActive(bool value) { gameObject()->SetActive(value); }

void LifeSystemView::SetHealth(int currentHealth) {
  for (size_t i = 0; i < _hearts.size(); ++i) {
    Heart* heart = _hearts[i].Get();
    if (!heart) continue;
    // With health 2 and three hearts, indexes 0 and 1 are enabled and 2 is disabled.
    if (static_cast<int>(i) < currentHealth)
      heart->Enable();
    else
      heart->Disable();
  }
}

void LifeSystemView::SetMaxHealth(int maxHealth) {
  for (size_t i = 0; i < _hearts.size(); ++i)
    if (Heart* heart = _hearts[i].Get()) heart->SetActive(static_cast<int>(i) < maxHealth);
}

}  // namespace TesmarGroup::Runner
