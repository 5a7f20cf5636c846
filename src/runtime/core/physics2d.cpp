#include <cmath>

#include "runtime/core/world.h"

namespace engine {

bool Collider2D::Overlaps(const Collider2D& other) const {
  const Vector3 a = gameObject()->position() + offset;
  const Vector3 b = other.gameObject()->position() + other.offset;
  const float wa = width * gameObject()->localScale.x, ha = height * gameObject()->localScale.y;
  const float wb = other.width * other.gameObject()->localScale.x, hb = other.height * other.gameObject()->localScale.y;
  return std::fabs(a.x - b.x) * 2 < wa + wb && std::fabs(a.y - b.y) * 2 < ha + hb;
}

}  // namespace engine
