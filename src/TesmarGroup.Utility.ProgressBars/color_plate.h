#pragma once
// The palette of the screens, a design-time asset.
#include "platform/engine/ui_controls.h"

struct ColorPlate {
  engine::Color primary;
  engine::Color primaryVariant;
  engine::Color secondary;
  engine::Color secondaryVariant;
  engine::Color third;
  engine::Color error;
};
