#pragma once
// A pinhole camera and the rigid transforms seen through it, in the solver's axes (x right,
// y down, z ahead): what the pose solver in the media module is given and gives back.
#include <array>

#include "runtime/vision/pixel_image.h"

namespace runtime::vision {

struct CameraModel {
  double focal = 0;  // pixels
  double centreX = 0;
  double centreY = 0;
  // Without known lens intrinsics: the focal length is the frame's width, a common webcam's field.
  static CameraModel ForFrame(PixelSize frame) { return {double(frame.width), frame.width / 2.0, frame.height / 2.0}; }
};

// A flat outline's corners in its own frame, z = 0, in corner order.
using PlanarOutline = std::array<std::array<double, 3>, 4>;

struct RigidTransform {
  std::array<double, 9> rotation{};  // row by row
  std::array<double, 3> translation{};
};

}  // namespace runtime::vision
