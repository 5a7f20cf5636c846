#pragma once
// An axis-aligned box in world units, by its centre and half its size.
#include <algorithm>

#include "platform/engine/game_object.h"

namespace engine {

struct Bounds {
  Vector3 center, extents;

  static Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vector3 size() const { return extents * 2; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  // Grows to hold `other` as well.
  void Encapsulate(const Bounds& other) {
    const Vector3 a = min(), b = max(), c = other.min(), d = other.max();
    *this = FromMinMax({std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z)},
                       {std::max(b.x, d.x), std::max(b.y, d.y), std::max(b.z, d.z)});
  }
  bool Contains(Vector3 p) const {
    const Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
