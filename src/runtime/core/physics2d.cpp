#include <cmath>

#include "runtime/core/world.h"

namespace engine {

bool Collider2D::Overlaps(const Collider2D& other) const {
  const Vector3 a = gameObject()->position() + offset;
  const Vector3 b = other.gameObject()->position() + other.offset;
  const Vector3 sa = gameObject()->lossyScale(), sb = other.gameObject()->lossyScale();
  const float wa = width * std::fabs(sa.x), ha = height * std::fabs(sa.y);
  const float wb = other.width * std::fabs(sb.x), hb = other.height * std::fabs(sb.y);
  return std::fabs(a.x - b.x) * 2 < wa + wb && std::fabs(a.y - b.y) * 2 < ha + hb;
}

}  // namespace engine
