#pragma once
// The planar pose solver behind PoseFromCorners: OpenCV's IPPE, built into the media module only.
#include "runtime/vision/camera_model.h"
#include "runtime/vision/target_detection.h"

namespace runtime::vision {

// The transform (camera axes, y down) that takes `object` onto `image`; false when none does.
bool SolvePlanarPoseWithPnp(const PlanarOutline& object, const TargetCorners& image, const CameraModel& camera,
                            RigidTransform& out);

}  // namespace runtime::vision
