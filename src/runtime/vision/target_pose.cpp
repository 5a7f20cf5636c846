#include "runtime/vision/target_pose.h"

#include <cmath>
#include <opencv2/calib3d.hpp>
#include <vector>

namespace runtime::vision {

namespace {

// OpenCV's camera axes have y down; the engine's y is up. Mirroring y turns a rotation
// quaternion (x, y, z, w) into (-x, y, -z, w) and is its own inverse.
tracking::Quaternion MirrorY(tracking::Quaternion q) { return {-q.x, q.y, -q.z, q.w}; }

tracking::Quaternion FromMatrix(const cv::Matx33d& m) {
  const double trace = m(0, 0) + m(1, 1) + m(2, 2);
  double x, y, z, w;
  if (trace > 0) {
    const double s = 0.5 / std::sqrt(trace + 1.0);
    w = 0.25 / s;
    x = (m(2, 1) - m(1, 2)) * s;
    y = (m(0, 2) - m(2, 0)) * s;
    z = (m(1, 0) - m(0, 1)) * s;
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const double s = 2.0 * std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2));
    w = (m(2, 1) - m(1, 2)) / s;
    x = 0.25 * s;
    y = (m(0, 1) + m(1, 0)) / s;
    z = (m(0, 2) + m(2, 0)) / s;
  } else if (m(1, 1) > m(2, 2)) {
    const double s = 2.0 * std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2));
    w = (m(0, 2) - m(2, 0)) / s;
    x = (m(0, 1) + m(1, 0)) / s;
    y = 0.25 * s;
    z = (m(1, 2) + m(2, 1)) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1));
    w = (m(1, 0) - m(0, 1)) / s;
    x = (m(0, 2) + m(2, 0)) / s;
    y = (m(1, 2) + m(2, 1)) / s;
    z = 0.25 * s;
  }
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {float(x / n), float(y / n), float(z / n), float(w / n)};
}

cv::Matx33d ToMatrix(tracking::Quaternion q) {
  const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

// The picture's corners in its own frame, OpenCV axes (y down), in corner order.
std::vector<cv::Point3d> Outline(double aspect) {
  const double h = aspect / 2;
  return {{-0.5, -h, 0}, {0.5, -h, 0}, {0.5, h, 0}, {-0.5, h, 0}};
}

cv::Matx33d Intrinsics(const CameraModel& c) { return {c.focal, 0, c.centre.x, 0, c.focal, c.centre.y, 0, 0, 1}; }

}  // namespace

CameraModel CameraModel::ForFrame(cv::Size frame) {
  return {double(frame.width), cv::Point2d(frame.width / 2.0, frame.height / 2.0)};
}

bool PoseFromCorners(const std::array<cv::Point2f, 4>& corners, double aspect, const CameraModel& camera,
                     tracking::Pose& pose) {
  if (!(aspect > 0) || !(camera.focal > 0)) return false;
  const std::vector<cv::Point2d> image{corners[0], corners[1], corners[2], corners[3]};
  cv::Vec3d rvec, tvec;
  if (!cv::solvePnP(Outline(aspect), image, Intrinsics(camera), cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE))
    return false;
  if (!(tvec[2] > 0) || !std::isfinite(tvec[0]) || !std::isfinite(tvec[1])) return false;  // behind the camera
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  pose.position = {float(tvec[0]), float(-tvec[1]), float(tvec[2])};
  pose.rotation = MirrorY(FromMatrix(r));
  return true;
}

std::array<cv::Point2f, 4> ProjectCorners(const tracking::Pose& pose, double aspect, const CameraModel& camera) {
  cv::Vec3d rvec;
  cv::Rodrigues(ToMatrix(MirrorY(pose.rotation)), rvec);
  const cv::Vec3d tvec(pose.position.x, -pose.position.y, pose.position.z);
  std::vector<cv::Point2d> image;
  cv::projectPoints(Outline(aspect), rvec, tvec, Intrinsics(camera), cv::noArray(), image);
  return {cv::Point2f(image[0]), cv::Point2f(image[1]), cv::Point2f(image[2]), cv::Point2f(image[3])};
}

}  // namespace runtime::vision
