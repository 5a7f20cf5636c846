#pragma once
// Sizes the image on its object to its raw image's UV rectangle when it starts.
#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class FrameBehaviour : public engine::Component {
 public:
  engine::Handle<engine::RawImage> rawImage;
  void Start() override;
};
