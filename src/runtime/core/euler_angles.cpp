#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"

namespace engine {

namespace {
constexpr float kDegrees = 57.29577951308232f;

float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // A value a rounding step below 360 reads as 0, as a full turn does.
  return d >= 359.9999f ? 0.0f : d;
}
}  // namespace

Quaternion Quaternion::Euler(Vector3 d) {
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 Quaternion::eulerAngles() const {
  const float sinX = std::clamp(2 * (w * x - y * z), -1.0f, 1.0f);
  Vector3 out;
  out.x = std::asin(sinX) * kDegrees;
  if (std::abs(sinX) < 0.99999f) {
    out.y = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * kDegrees;
    out.z = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * kDegrees;
  } else {
    // Looking straight up or down: z and y turn about the same axis; y takes it all.
    out.y = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z)) * kDegrees;
    out.z = 0;
  }
  return {Wrap360(out.x), Wrap360(out.y), Wrap360(out.z)};
}

Vector3 GameObject::localEulerAngles() const { return localRotation.eulerAngles(); }

void GameObject::SetLocalEulerAngles(Vector3 degrees) { localRotation = Quaternion::Euler(degrees); }

}  // namespace engine
