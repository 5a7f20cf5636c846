#pragma once
// The recogniser's feature matching, made by the media module (OpenCV's ORB, brute-force
// matcher and RANSAC homographies live there): pictures described once, frames searched for them.
#include <string>
#include <vector>

#include "runtime/vision/pixel_image.h"
#include "runtime/vision/target_detection.h"

namespace runtime::vision {

class ITargetMatcher {
 public:
  virtual ~ITargetMatcher() = default;
  // Describes `picture` under `name`, replacing a picture of that name; an error text, empty on
  // success. Corners found later are in this picture's own pixels.
  virtual std::string AddTarget(const std::string& name, const PixelImage& picture) = 0;
  // Every described picture found in `frame`, at most one detection each.
  virtual std::vector<TargetDetection> Recognize(const PixelImage& frame) const = 0;
};

}  // namespace runtime::vision
