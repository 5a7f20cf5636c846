#pragma once
// The pose of a flat picture from its corners in a camera frame, as the image-tracking kit
// carries it. The camera is a pinhole at the origin looking along +z with y up (the engine's
// axes); the picture is a rectangle one unit wide (its height keeps the picture's aspect)
// centred on the pose, facing the camera when the rotation is the identity. Without known
// lens intrinsics the focal length is taken as the frame's width, a common webcam's field.
#include <array>
#include <opencv2/core.hpp>

#include "platform/image_tracking.h"

namespace runtime::vision {

struct CameraModel {
  double focal = 0;  // pixels
  cv::Point2d centre;
  static CameraModel ForFrame(cv::Size frame);
};

// Corners top-left, top-right, bottom-right, bottom-left; `aspect` = picture height / width.
// False when no pose explains the corners.
bool PoseFromCorners(const std::array<cv::Point2f, 4>& corners, double aspect, const CameraModel& camera,
                     tracking::Pose& pose);
// Where the picture's corners land in the frame for `pose` (the inverse of the above).
std::array<cv::Point2f, 4> ProjectCorners(const tracking::Pose& pose, double aspect, const CameraModel& camera);

}  // namespace runtime::vision
