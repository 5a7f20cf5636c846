#pragma once
// A small 2D contact system: axis-aligned box colliders whose overlaps are found on
// every fixed step and reported through the contact hooks of both objects.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace engine {

class Collider2D : public Component {
 public:
  float width = 1, height = 1;  // size in world units, centred on the object
  Vector3 offset;
  bool isTrigger = false;
  bool Overlaps(const Collider2D& other) const;
};

}  // namespace engine
