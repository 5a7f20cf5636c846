#pragma once
// Puts the capture controls (a template of the downloaded content) on the view that holds this
// object, once, when it first starts.
#include <string>

#include "platform/engine/component.h"

class CaptureControlsSlot : public engine::Component {
 public:
  std::string templatePath = "Capture/Controls";
  void Start() override;
};
