#pragma once
// A list of pictures kept with AR content for its designers; nothing reads it at run time.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class ImageData : public engine::Component {
 public:
  std::vector<engine::SpritePtr> sprites;
};
