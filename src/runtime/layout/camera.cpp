/*
 * Maps points between screen pixels and world space, gives the world boxes that cameras and
 * sprites cover, and picks the main camera of the loaded scenes. Both mappings and the camera's
 * box share the object's position and the same half extents, orthographicSize vertically and that
 * times aspect() horizontally, so they must change together. The camera's rotation and scale play
 * no part, while a sprite's box takes in scale, flip, pivot and rotation.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <functional>

#include "platform/engine/component_registry.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene.h"

namespace engine {

float Camera::aspect() const {
  // A stored aspect wins over the pixel ratio. Without one, 1920 by 1080 gives about 1.78, and a
  // height of 0 gives 1 instead of a division by zero.
  if (_aspect) return *_aspect;
  const int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

// Perspective projection has no use in a 2D application yet, and would need a plane distance
// that the callers never give; both cameras map as orthographic ones.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  const Vector3 eye = gameObject()->position();
  // With no pixels to divide by, the point falls on the camera's own x and y. Otherwise 0..w maps
  // to -1..1: for w 200, half width 10 and screen.x 150 the result is eye.x + 5.
  if (w <= 0 || h <= 0) return {eye.x, eye.y, eye.z + screen.z};
  const float halfHeight = orthographicSize, halfWidth = orthographicSize * aspect();
  return {eye.x + (screen.x / w * 2 - 1) * halfWidth, eye.y + (screen.y / h * 2 - 1) * halfHeight, eye.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  const Vector3 eye = gameObject()->position();
  const float halfHeight = orthographicSize, halfWidth = orthographicSize * aspect();
  // The inverse mapping divides by the half extents, so when one is not positive every point lands
  // on the screen's centre and keeps only its depth.
  if (halfHeight <= 0 || halfWidth <= 0) return {w / 2, h / 2, world.z - eye.z};
  return {((world.x - eye.x) / halfWidth + 1) * w / 2, ((world.y - eye.y) / halfHeight + 1) * h / 2, world.z - eye.z};
}

Bounds Camera::OrthographicBounds() const {
  const Vector3 eye = gameObject()->position();
  return {eye, {orthographicSize * aspect(), orthographicSize, 0}};
}

Camera* Camera::main() {
  Camera* best = nullptr;
  std::function<void(const GameObject&)> visit = [&](const GameObject& go) {
    if (!go.activeInHierarchy()) return;
    // The lowest depth wins, and the strict comparison keeps the first camera visited among
    // equals. The result stays null when no enabled camera is on an active object.
    if (auto* c = go.GetComponent<Camera>(); c && c->enabled() && (!best || c->depth < best->depth)) best = c;
    for (auto& child : go.children()) visit(*child);
  };
  for (Scene* scene : SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects()) visit(*root);
  return best;
}

Bounds SpriteRenderer::bounds() const {
  const GameObject* go = gameObject();
  const Vector3 at = go->position();
  if (!sprite) return {at, {}};
  const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
  const Vector3 scale = go->lossyScale();
  const float w = sprite->rect.width / ppu * scale.x, h = sprite->rect.height / ppu * scale.y;
  // A flip mirrors the picture about the object's origin, and the pivot with it.
  const float px = flipX ? 1 - sprite->pivot.x : sprite->pivot.x;
  const float py = flipY ? 1 - sprite->pivot.y : sprite->pivot.y;
  // Edges relative to the pivot: w 2 and pivot 0.25 give -0.5 to 1.5, and flipX turns that into
  // -1.5 to 0.5.
  const float x0 = -px * w, x1 = (1 - px) * w, y0 = -py * h, y1 = (1 - py) * h;
  const Quaternion r = go->rotation();
  Vector3 lo{}, hi{};
  bool first = true;
  for (Vector3 corner : {Vector3{x0, y0, 0}, Vector3{x1, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}}) {
    const Vector3 p = at + r.Rotate(corner);
    // The first corner seeds both ends, since starting from zero would pull the world origin into
    // the box.
    if (first) {
      lo = hi = p;
      first = false;
      continue;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return Bounds::FromMinMax(lo, hi);
}

namespace {

const ComponentType& kCamera = RegisterComponent<Camera>("Camera")
                                   .Field("orthographic", &Camera::orthographic)
                                   .Field("orthographicSize", &Camera::orthographicSize)
                                   .Field("fieldOfView", &Camera::fieldOfView)
                                   .Field("backgroundColor", &Camera::backgroundColor)
                                   .Field("depth", &Camera::depth);

const ComponentType& kSpriteRenderer = RegisterComponent<SpriteRenderer>("SpriteRenderer")
                                           .Field("sprite", &SpriteRenderer::sprite)
                                           .Field("color", &SpriteRenderer::color)
                                           .Field("sortingOrder", &SpriteRenderer::sortingOrder)
                                           .Field("flipX", &SpriteRenderer::flipX)
                                           .Field("flipY", &SpriteRenderer::flipY);

}  // namespace

}  // namespace engine
