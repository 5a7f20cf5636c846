#pragma once
// Where camera frames come from, one after the other.
#include <opencv2/core.hpp>

namespace runtime::vision {

class IFrameSource {
 public:
  virtual ~IFrameSource() = default;
  // The next frame (8-bit BGR); false when none is available now.
  virtual bool Read(cv::Mat& bgr) = 0;
};

}  // namespace runtime::vision
