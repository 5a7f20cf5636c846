/*
 * Pauses, resumes and removes spawned elements; pausing goes through the physics body that
 * GameElement finds on demand and keeps.
 */
#include "TesmarGroup.Runner/game_elements.h"

#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner {

engine::Rigidbody2D* GameElement::Rigidbody() {
  if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody2D>();
  return _rigidbody.Get();
}

namespace {
// An element without a body is left as it is, so pausing it does nothing.
void SetSimulated(engine::Rigidbody2D* body, bool value) {
  if (body) body->simulated = value;
}
}  // namespace

// Destroys the whole object, not just this component.
void Obstacle::Disable() { engine::Object::Destroy(gameObject()); }
void Obstacle::Pause() { SetSimulated(Rigidbody(), false); }
void Obstacle::Resume() { SetSimulated(Rigidbody(), true); }

void Collectable::Disable() { engine::Object::Destroy(gameObject()); }
void Collectable::Pause() { SetSimulated(Rigidbody(), false); }
void Collectable::Resume() { SetSimulated(Rigidbody(), true); }

}  // namespace TesmarGroup::Runner
