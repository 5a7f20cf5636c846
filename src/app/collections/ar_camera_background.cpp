/*
 * Hands the tracker's current camera texture to the raw image on each update and sets the crop
 * that makes it cover the screen.
 */
#include "app/collections/ar_camera_background.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ui_controls.h"
#include "platform/image_tracking.h"

engine::Rect CoverCrop(float pictureAspect, float screenAspect) {
  if (pictureAspect <= 0 || screenAspect <= 0) return {0, 0, 1, 1};
  if (pictureAspect > screenAspect) {
    // A picture of aspect 2 on a screen of aspect 1 gives w = 0.5 and the crop {0.25, 0, 0.5, 1}:
    // full height, middle half of the width.
    const float w = screenAspect / pictureAspect;
    return {(1 - w) / 2, 0, w, 1};
  }
  const float h = pictureAspect / screenAspect;
  return {0, (1 - h) / 2, 1, h};
}

void ARCameraBackground::Update() {
  auto* image = GetComponent<engine::RawImage>();
  if (!image) return;
  engine::TexturePtr frame = tracking::ImageTracking::Get().CameraTexture();
  // Both heights are divisors; while either is zero the previous crop stays.
  if (frame && frame->height() > 0 && engine::Screen::height() > 0)
    image->uvRect = CoverCrop(static_cast<float>(frame->width()) / frame->height(),
                              static_cast<float>(engine::Screen::width()) / engine::Screen::height());
  // Comes last because the frame is moved from here.
  if (image->texture != frame) image->texture = std::move(frame);
}

namespace {

const engine::ComponentType& kARCameraBackground = engine::RegisterComponent<ARCameraBackground>("ARCameraBackground");

}  // namespace
