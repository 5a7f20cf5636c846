/*
 * Destroys the game object that enters this one's 2D trigger or collides with it, and ignores
 * contacts that carry no object.
 */
#include "TesmarGroup.Runner/collision_trackers.h"

namespace TesmarGroup::Runner::Utility {

void GameObjectDestroer::OnTriggerEnter2D(engine::Collider2D* other) {
  if (other && other->gameObject()) engine::Object::Destroy(other->gameObject());
}

void GameObjectDestroer::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (collision.gameObject) engine::Object::Destroy(collision.gameObject);
}

}  // namespace TesmarGroup::Runner::Utility
