/*
 * Turns physics contacts into typed element events. Trigger and solid contacts share one path,
 * which looks for a component of the tracker's type on the object touched and passes it to the
 * handler. The ready-made trackers differ just in that type.
 */
#pragma once
// Trackers on the player's figure turn its contacts with elements into events; the destroyer
// below the field removes whatever reaches it.
#include "TesmarGroup.Runner/game_elements.h"
#include "TesmarGroup.Runner/game_service.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d.h"

namespace TesmarGroup::Runner {

template <class T>
class CollisionTracker : public GameService {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override { Touch(other); }
  void OnCollisionEnter2D(const engine::Collision2D& collision) override { Touch(collision.collider); }

 protected:
  // Called with a non-null element, and just while the service is enabled.
  virtual void CollisionHandler(T* component) = 0;

 private:
  void Touch(engine::Collider2D* other) {
    // Contacts can arrive while the service is off; they are dropped, not kept for later.
    if (!ServiceEnabled() || !other || !other->gameObject()) return;
    if (T* element = other->gameObject()->template GetComponent<T>()) CollisionHandler(element);
  }
};

// Raises its event first, then disables the element.
template <class T>
class EventThenDisableTracker : public CollisionTracker<T> {
 public:
  engine::UnityEvent<> onCollision;

 protected:
  void CollisionHandler(T* component) override {
    // A listener may destroy the element during the event, so the handle is checked again before
    // Disable.
    engine::Handle<T> element(component);
    onCollision.Invoke();
    if (element) element->Disable();
  }
};

class ObstacleCollisionTracker : public EventThenDisableTracker<Obstacle> {};
class CollectableCollisionTracker : public EventThenDisableTracker<Collectable> {};
class SimpleCollectableCollisionTracker : public EventThenDisableTracker<SimpleCollectable> {};

}  // namespace TesmarGroup::Runner

namespace TesmarGroup::Runner::Utility {

// A plain component rather than a service, so it has no enabled state to wait for.
class GameObjectDestroer : public engine::Component {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace TesmarGroup::Runner::Utility
