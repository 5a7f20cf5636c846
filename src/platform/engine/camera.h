#pragma once
// A camera looking at the world's x-y plane, and the sprites it sees. An orthographic camera
// shows `orthographicSize` world units above and below its position and `aspect` times as much
// to either side. Screen points are pixels from the bottom-left corner, as input gives them;
// their z is the distance from the camera along its view.
#include <optional>

#include "platform/engine/bounds.h"
#include "platform/engine/game_object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/ui_controls.h"

namespace engine {

class Camera final : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height in world units
  float fieldOfView = 60;      // vertical, in degrees, for a perspective camera
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  int depth = 0;  // cameras draw from the lowest depth up

  // Width over height: the screen's, until set.
  float aspect() const;
  void SetAspect(float aspect) { _aspect = aspect; }
  void ResetAspect() { _aspect.reset(); }

  // The screen the camera draws to, in pixels.
  int pixelWidth() const;
  int pixelHeight() const;

  // Orthographic only: the world point under a screen point, and back.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // What an orthographic camera shows, in the world (z: the camera's plane, no depth).
  Bounds OrthographicBounds() const;

  // The enabled camera with the lowest depth among the loaded scenes, or null.
  static Camera* main();

 private:
  std::optional<float> _aspect;
};

// A sprite placed in the world: its size is the sprite's pixels over its pixels per unit,
// scaled by the object's scale, centred on the sprite's pivot.
class SpriteRenderer final : public Renderer {
 public:
  SpritePtr sprite;
  Color color;
  int sortingOrder = 0;  // higher draws over lower
  bool flipX = false, flipY = false;

  // The box around the sprite in the world, after the object's scale and rotation; a
  // renderer without a sprite has an empty box at the object's position.
  Bounds bounds() const;
};

}  // namespace engine
