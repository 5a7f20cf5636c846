#pragma once
// Where camera frames come from, one after the other.
#include "runtime/vision/pixel_image.h"

namespace runtime::vision {

class IFrameSource {
 public:
  virtual ~IFrameSource() = default;
  // The next frame (BGR, or grey); false when none is available now.
  virtual bool Read(PixelImage& bgr) = 0;
};

}  // namespace runtime::vision
