#pragma once
// The pose of a flat picture from its corners in a camera frame, as the image-tracking kit
// carries it. The camera is a pinhole at the origin looking along +z with y up (the engine's
// axes); the picture is a rectangle one unit wide (its height keeps the picture's aspect)
// centred on the pose, facing the camera when the rotation is the identity. Solving for the
// pose is the media module's (OpenCV's planar PnP); projecting is plain maths.
#include "platform/image_tracking.h"
#include "runtime/vision/camera_model.h"
#include "runtime/vision/target_detection.h"

namespace runtime::vision {

// Corners top-left, top-right, bottom-right, bottom-left; `aspect` = picture height / width.
// False when no pose explains the corners, or when the media module is not there to solve.
bool PoseFromCorners(const TargetCorners& corners, double aspect, const CameraModel& camera, tracking::Pose& pose);
// Where the picture's corners land in the frame for `pose` (the inverse of the above).
TargetCorners ProjectCorners(const tracking::Pose& pose, double aspect, const CameraModel& camera);

}  // namespace runtime::vision
