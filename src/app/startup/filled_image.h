#pragma once
// An image drawn partly, from 0 (nothing) to 1 (whole): the progress bar of the loading scene.
#include "platform/engine/ui_controls.h"

class FilledImage : public engine::Image {
 public:
  float fillAmount = 1;
};
