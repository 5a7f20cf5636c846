/*
 * Fills a ring image in equal steps while enabled. StartIndication turns a length into a step,
 * FixedUpdate adds that step, and StopIndication empties the ring and ends the filling.
 */
#include "app/capture/video_length_indicator.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

void VideoLengthIndicator::Awake() {
  if (!image) image = GetComponent<engine::Image>();
  if (auto* ring = image.Get()) {
    ring->type = engine::Image::Type::Filled;
    ring->fillAmount = 0;
  }
}

void VideoLengthIndicator::StartIndication(float len) {
  // The negated test also rejects NaN.
  if (!(len > 0)) {
    engine::Debug::LogWarning("A video length indicator needs a positive length");
    return;
  }
  // Advanced once per fixed step, so it fills in `len` seconds of game time.
  step = static_cast<float>(engine::Time::fixedDeltaTime) / len;
  // Starting leaves the fill as it stands; Awake and StopIndication are what set it to 0.
  indicationEnabled = true;
}

void VideoLengthIndicator::StopIndication() {
  if (auto* ring = image.Get()) ring->fillAmount = 0;
  indicationEnabled = false;
}

void VideoLengthIndicator::FixedUpdate() {
  if (!indicationEnabled) return;
  // With a fixed step of 0.02 seconds and a length of 10, each update adds 0.002 and about 500
  // fill the ring; the clamp then holds it at 1.
  if (auto* ring = image.Get()) ring->fillAmount = std::clamp(ring->fillAmount + step, 0.0f, 1.0f);
}

namespace {
const engine::ComponentType& kVideoLengthIndicator =
    engine::RegisterComponent<VideoLengthIndicator>("VideoLengthIndicator")
        .Field("image", &VideoLengthIndicator::image)
        .Operation("StartIndication", &VideoLengthIndicator::StartIndication)
        .Operation("StopIndication", &VideoLengthIndicator::StopIndication);
}  // namespace
