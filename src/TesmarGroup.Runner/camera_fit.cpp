/*
 * Fits the camera to the screen's shape. The scaler sets the view size from the aspect ratio, and
 * the pivot shifts the camera by a share of that size, so a resize also moves the pivot offset.
 */
#include "TesmarGroup.Runner/camera_fit.h"

#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner {

void CameraPivot::LateUpdate() {
  const engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  const float s = camera->orthographicSize, a = camera->aspect();
  // Size 5 with pivot (0.5, 0) gives y = 5: the camera rises and the parent's origin sits at the
  // bottom edge.
  gameObject()->localPosition = {-s * a * (2 * pivot.x - 1), -s * (2 * pivot.y - 1), 0};
}

float CameraScaler::OrthographicSize(float aspect, engine::Vector2 reference, float referenceSize,
                                     float widthOrHeight) {
  const float r = reference.x / reference.y;
  // Size 5 at 1080 by 1920 on an aspect of 0.45 gives 6.25; half the width stays 2.8125.
  const float widthKept = referenceSize * r / aspect;
  return widthKept + (referenceSize - widthKept) * widthOrHeight;
}

float CameraScaler::FieldOfView(float aspect, engine::Vector2 reference, float referenceFov, float widthOrHeight) {
  constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
  const float r = reference.x / reference.y;
  // The reference's own ratio: at the reference aspect the width-kept view is referenceFov.
  const float widthKept = 2 * std::atan(std::tan(referenceFov / 2 / kDegrees) * r / aspect) * kDegrees;
  return widthKept + (referenceFov - widthKept) * widthOrHeight;
}

void CameraScaler::Update() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  const float a = camera->aspect();
  // The negated test also catches NaN.
  if (!(a > 0) || !std::isfinite(a)) return;  // no screen yet
  if (camera->orthographic)
    camera->orthographicSize = OrthographicSize(a, referenceResolution, referenceSize, widthOrHeight);
  else
    camera->fieldOfView = FieldOfView(a, referenceResolution, referenceFov, widthOrHeight);
}

}  // namespace TesmarGroup::Runner
