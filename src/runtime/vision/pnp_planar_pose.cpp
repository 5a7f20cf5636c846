/*
 * Solves for the rotation and translation of a flat outline from its four image corners with
 * OpenCV and hands them back as plain arrays.
 */
#include "runtime/vision/pnp_planar_pose.h"

#include <opencv2/calib3d.hpp>
#include <vector>

namespace runtime::vision {

bool SolvePlanarPoseWithPnp(const PlanarOutline& object, const TargetCorners& image, const CameraModel& camera,
                            RigidTransform& out) {
  std::vector<cv::Point3d> from;
  std::vector<cv::Point2d> to;
  for (size_t i = 0; i < object.size(); ++i) {
    from.emplace_back(object[i][0], object[i][1], object[i][2]);
    to.emplace_back(image[i].x, image[i].y);
  }
  const cv::Matx33d intrinsics{camera.focal, 0, camera.centreX, 0, camera.focal, camera.centreY, 0, 0, 1};
  cv::Vec3d rvec, tvec;
  // IPPE takes coplanar points only, so object must be flat. No lens distortion and no starting
  // guess are supplied.
  if (!cv::solvePnP(from, to, intrinsics, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) return false;
  cv::Matx33d r;
  // rvec is the rotation axis scaled by the angle in radians; Rodrigues expands it to the matrix
  // that is copied out row by row.
  cv::Rodrigues(rvec, r);
  std::copy(r.val, r.val + 9, out.rotation.begin());
  out.translation = {tvec[0], tvec[1], tvec[2]};
  return true;
}

}  // namespace runtime::vision
