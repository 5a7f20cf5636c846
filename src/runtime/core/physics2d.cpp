/*
 * Box overlap tests and velocity-driven movement for 2D bodies. Boxes are axis-aligned and centred
 * on the object's position plus the collider's offset, with sizes multiplied by the object's
 * scale. FixedUpdate writes the new position straight to the object, so an overlap test made
 * afterwards sees it.
 */
#include <cmath>

#include "platform/engine/component_registry.h"
#include "runtime/core/world.h"

namespace engine {

bool Collider2D::Overlaps(const Collider2D& other) const {
  const Vector3 a = gameObject()->position() + offset;
  const Vector3 b = other.gameObject()->position() + other.offset;
  const Vector3 sa = gameObject()->lossyScale(), sb = other.gameObject()->lossyScale();
  // A mirrored object has a negative scale; without fabs its size would turn negative and the test
  // below would fail.
  const float wa = width * std::fabs(sa.x), ha = height * std::fabs(sa.y);
  const float wb = other.width * std::fabs(sb.x), hb = other.height * std::fabs(sb.y);
  // Doubling the centre distance saves halving both sizes: widths 2 and 4 overlap on x while the
  // centres are less than 3 apart. The comparison is strict, so boxes that merely share an edge do
  // not overlap.
  return std::fabs(a.x - b.x) * 2 < wa + wb && std::fabs(a.y - b.y) * 2 < ha + hb;
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody2D>(); }

bool Collider2D::simulated() const {
  const Rigidbody2D* body = attachedRigidbody();
  // A collider with no body on its object or above it counts as simulated.
  return !body || body->simulated;
}

Vector2 Rigidbody2D::position() const {
  const Vector3 p = gameObject()->position();
  return {p.x, p.y};
}

void Rigidbody2D::MovePosition(Vector2 position) {
  const Vector3 p = gameObject()->position();
  // The depth is kept, since a 2D move must not change z.
  gameObject()->SetPosition({position.x, position.y, p.z});
}

void Rigidbody2D::FixedUpdate() {
  if (!simulated || bodyType == RigidbodyType2D::Static || (velocity.x == 0 && velocity.y == 0)) return;
  const float dt = static_cast<float>(Time::fixedDeltaTime);
  MovePosition(position() + velocity * dt);
}

namespace {

const ComponentType& kCollider2D = RegisterComponent<Collider2D>("Collider2D")
                                       .Field("width", &Collider2D::width)
                                       .Field("height", &Collider2D::height)
                                       .Field("isTrigger", &Collider2D::isTrigger);

const ComponentType& kRigidbody2D = RegisterComponent<Rigidbody2D>("Rigidbody2D")
                                        .Field("simulated", &Rigidbody2D::simulated)
                                        .Field("bodyType", &Rigidbody2D::bodyType,
                                               {{"Dynamic", RigidbodyType2D::Dynamic},
                                                {"Kinematic", RigidbodyType2D::Kinematic},
                                                {"Static", RigidbodyType2D::Static}})
                                        .Field("velocity", &Rigidbody2D::velocity);

}  // namespace

}  // namespace engine
