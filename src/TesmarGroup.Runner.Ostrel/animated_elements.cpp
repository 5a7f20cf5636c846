/*
 * Plays out the removal of a taken element: its colliders go first, its event starts the
 * animation, and a timer component destroys the object later.
 */
#include "TesmarGroup.Runner.Ostrel/animated_elements.h"

#include <functional>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace TesmarGroup::Runner::Ostrel {

void DestroyAfter::Update() {
  delay -= static_cast<float>(engine::Time::deltaTime());
  if (delay <= 0) engine::Object::Destroy(gameObject());
}

void Disappear(GameElement& element, float destroyAnimationDuration, const engine::UnityEvent<>& onDestroy) {
  engine::GameObject* object = element.gameObject();
  // An object that already has the timer gets its delay overwritten, not a second timer.
  object->GetOrAddComponent<DestroyAfter>()->delay = destroyAnimationDuration;
  std::function<void(engine::GameObject&)> strip = [&](engine::GameObject& o) {
    for (auto& child : o.children()) {
      for (engine::Collider2D* c : child->GetComponents<engine::Collider2D>()) engine::Object::Destroy(c);
      strip(*child);
    }
  };
  // Starts with the children, so a collider on the object itself stays.
  strip(*object);
  onDestroy.Invoke();
  engine::Object::Destroy(&element);
}

}  // namespace TesmarGroup::Runner::Ostrel
