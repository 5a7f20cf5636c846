#pragma once
// Elements that play a short disappearance when taken: boosters and special collectables, and
// the trackers that take them (element first, then the event).
#include "TesmarGroup.Runner/collision_trackers.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Runner::Ostrel {

// Destroys its object once `delay` seconds of frame time have passed.
class DestroyAfter : public engine::Component {
 public:
  float delay = 0;
  void Update() override;
};

// The shared disappearance: destruction scheduled, the colliders below the element gone, the
// animation started, the element component removed at the end of the frame.
void Disappear(GameElement& element, float destroyAnimationDuration, const engine::UnityEvent<>& onDestroy);

class SpeedBooster : public Booster {
 public:
  float speedMultiplier = 1;
  float duration = 1;
  float destroyAnimationDuration = 0.5f;
  engine::UnityEvent<> onDestroy;

  float SpeedMultiplier() const { return speedMultiplier; }
  float Duration() const { return duration; }
  void Disable() override { Disappear(*this, destroyAnimationDuration, onDestroy); }
};

class LifeBooster : public Booster {
 public:
  float destroyAnimationDuration = 0.5f;
  engine::UnityEvent<> onDestroy;
  void Disable() override { Disappear(*this, destroyAnimationDuration, onDestroy); }
};

class AnimatedCollectable : public Collectable {
 public:
  float destroyAnimationDuration = 0.5f;
  engine::UnityEvent<> onDestroy;
  void Disable() override { Disappear(*this, destroyAnimationDuration, onDestroy); }
};

// Disables the element first, then raises its event.
template <class T>
class DisableThenEventTracker : public CollisionTracker<T> {
 public:
  engine::UnityEvent<> onCollision;

 protected:
  void CollisionHandler(T* component) override {
    component->Disable();
    onCollision.Invoke();
  }
};

class SpeedBoosterCollisionTracker : public CollisionTracker<SpeedBooster> {
 public:
  engine::UnityEvent<float, float> onCollision;  // the booster's multiplier and duration

 protected:
  void CollisionHandler(SpeedBooster* component) override {
    const float multiplier = component->SpeedMultiplier(), duration = component->Duration();
    component->Disable();
    onCollision.Invoke(multiplier, duration);
  }
};

}  // namespace TesmarGroup::Runner::Ostrel

class AnimatedCollectableCollisionTracker
    : public TesmarGroup::Runner::Ostrel::DisableThenEventTracker<TesmarGroup::Runner::Ostrel::AnimatedCollectable> {};
class LifeBoosterCollisionTracker
    : public TesmarGroup::Runner::Ostrel::DisableThenEventTracker<TesmarGroup::Runner::Ostrel::LifeBooster> {};
