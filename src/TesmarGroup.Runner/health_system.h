#pragma once
// Hearts: the health of the player's figure and the row of hearts that shows it.
#include <vector>

#include "TesmarGroup.Runner/game_service.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"

namespace TesmarGroup::Runner {

class HealthSystem : public GameService {
 public:
  int maxHealth = 3;
  engine::UnityEvent<int> onHealthChanged;
  engine::UnityEvent<> onDie;

  int Health() const { return _health; }

  void ReduceHealth() { SetHealth(_health - 1); }
  void RaiseHealth() { SetHealth(_health + 1); }
  void SetMaxHealth() { SetHealth(maxHealth); }
  void RemoveAllHealth() { SetHealth(0); }

 protected:
  void OnStartService() override { SetMaxHealth(); }

 private:
  // Clamped to 0 and above only: a life booster may raise it past maxHealth.
  void SetHealth(int value);
  int _health = 0;
};

class Heart : public engine::Component {
 public:
  engine::UnityEvent<> onEnable;
  engine::UnityEvent<> onDisable;

  // Each raises its event only on a change.
  void Enable();
  void Disable();
  void SetActive(bool value);

 private:
  bool _state = false;
};

class LifeSystemView : public engine::Component {
 public:
  std::vector<engine::Handle<Heart>> _hearts;

  void SetHealth(int currentHealth);
  void SetMaxHealth(int maxHealth);
};

}  // namespace TesmarGroup::Runner
