#pragma once
// A small 2D contact system: axis-aligned box colliders whose overlaps are found on
// every fixed step and reported through the contact hooks of both objects. Bodies move
// their objects by their velocity on every fixed step, before the overlaps are found;
// nothing falls or bounces, as nothing the application runs needs it.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/geometry.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
 public:
  float width = 1, height = 1;  // size in world units, centred on the object
  Vector3 offset;
  bool isTrigger = false;
  bool Overlaps(const Collider2D& other) const;
  // The body on this object or the nearest one above it; null for a collider on its own.
  Rigidbody2D* attachedRigidbody() const;
  // Whether it takes part in contacts: always without a body, else as its body says.
  bool simulated() const;
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
 public:
  // Off: the body does not move and its colliders touch nothing (touching ones end).
  bool simulated = true;
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  Vector2 velocity;  // world units per second; a static body ignores it

  Vector2 position() const;
  // Places the object at once (x and y in the world; z stays).
  void MovePosition(Vector2 position);

  void FixedUpdate() override;
};

}  // namespace engine
