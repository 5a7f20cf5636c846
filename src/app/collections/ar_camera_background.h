#pragma once
// Shows the camera's picture in the raw image beside it while the AR view is up, cropped to
// cover the screen without stretching.
#include "platform/engine/component.h"
#include "platform/engine/geometry.h"

class ARCameraBackground : public engine::Component {
 public:
  void Update() override;
};

// The part of a picture (fractions of its size) that covers a screen of the other aspect.
engine::Rect CoverCrop(float pictureAspect, float screenAspect);
