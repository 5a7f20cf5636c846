/*
 * Copies the width and height of a raw image's UV rectangle onto the RectTransform of its own
 * object at Start.
 */
#include "app/capture/frame_behaviour.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/rect_transform.h"

void FrameBehaviour::Start() {
  auto* raw = rawImage.Get();
  auto* rect = GetComponent<engine::RectTransform>();
  // All three are checked before the rect is touched, so a missing one leaves the size unchanged.
  if (!raw || !rect || !GetComponent<engine::Image>()) {
    engine::Debug::LogWarning("FrameBehaviour needs a raw image and an image with a rect");
    return;
  }
  rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, raw->uvRect.width);
  rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, raw->uvRect.height);
}

namespace {
const engine::ComponentType& kFrameBehaviour =
    engine::RegisterComponent<FrameBehaviour>("FrameBehaviour").Field("rawImage", &FrameBehaviour::rawImage);
}  // namespace
