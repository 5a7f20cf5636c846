#pragma once
// A radial ring that fills over a video's longest length while recording.
#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class VideoLengthIndicator : public engine::Component {
 public:
  engine::Handle<engine::Image> image;
  bool indicationEnabled = false;
  float step = 0;

  void Awake() override;
  void FixedUpdate() override;
  void StartIndication(float len);
  void StopIndication();
};
