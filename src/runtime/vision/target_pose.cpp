/*
 * Converts between a picture's pose in engine axes and its four corners in a frame.
 * PoseFromCorners has the media module solve in y-down axes and mirrors the answer to y up;
 * ProjectCorners undoes that mirror and projects through the pinhole. Both start from the same
 * Outline, so their units and corner order agree.
 */
#include "runtime/vision/target_pose.h"

#include <cmath>

#include "runtime/media/media_module.h"

namespace runtime::vision {

namespace {

using Matrix = std::array<double, 9>;  // row by row

// The solver's camera axes have y down; the engine's y is up. Mirroring y turns a rotation
// quaternion (x, y, z, w) into (-x, y, -z, w) and is its own inverse.
tracking::Quaternion MirrorY(tracking::Quaternion q) { return {-q.x, q.y, -q.z, q.w}; }

// Each branch takes its square root from a component that is not close to zero, which keeps the
// divisions stable. The identity has trace 3, giving s = 0.25 and w = 1; a half turn about x has
// trace -1 and takes the second branch with s = 4, x = 1 and w = 0.
tracking::Quaternion FromMatrix(const Matrix& r) {
  auto m = [&r](int row, int col) { return r[row * 3 + col]; };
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

// Dividing by the length first makes a quaternion that is slightly off unit length still give a
// pure rotation; q must not be all zero.
Matrix ToMatrix(tracking::Quaternion q) {
  const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

// The picture's corners in its own frame, solver axes (y down), in corner order.
PlanarOutline Outline(double aspect) {
  // For aspect 0.75 the corners lie at x = -0.5 and 0.5, y = -0.375 and 0.375. The width of 1
  // means that solved positions are measured in picture widths.
  const double h = aspect / 2;
  return {{{-0.5, -h, 0}, {0.5, -h, 0}, {0.5, h, 0}, {-0.5, h, 0}}};
}

}  // namespace

bool PoseFromCorners(const TargetCorners& corners, double aspect, const CameraModel& camera, tracking::Pose& pose) {
  // The negated comparisons turn away NaN as well as zero and negative values.
  if (!(aspect > 0) || !(camera.focal > 0)) return false;
  media::IMediaCodecs* codecs = media::Codecs();
  RigidTransform solved;
  if (!codecs || !codecs->SolvePlanarPose(Outline(aspect), corners, camera, solved)) return false;
  const auto& t = solved.translation;
  if (!(t[2] > 0) || !std::isfinite(t[0]) || !std::isfinite(t[1])) return false;  // behind the camera
  pose.position = {float(t[0]), float(-t[1]), float(t[2])};
  pose.rotation = MirrorY(FromMatrix(solved.rotation));
  return true;
}

TargetCorners ProjectCorners(const tracking::Pose& pose, double aspect, const CameraModel& camera) {
  const Matrix r = ToMatrix(MirrorY(pose.rotation));
  // Position and rotation must both be mirrored back, or the corners would not match those the
  // pose was solved from.
  const std::array<double, 3> t{pose.position.x, -pose.position.y, pose.position.z};
  const PlanarOutline outline = Outline(aspect);
  TargetCorners image;
  for (size_t i = 0; i < outline.size(); ++i) {
    const auto& p = outline[i];
    double c[3];
    for (int row = 0; row < 3; ++row)
      c[row] = r[row * 3] * p[0] + r[row * 3 + 1] * p[1] + r[row * 3 + 2] * p[2] + t[row];
    // Dividing by depth gives the perspective: with focal 600 and centre (320, 240), the point
    // (0.1, 0, 2) lands at (350, 240).
    image[i] = {float(camera.focal * c[0] / c[2] + camera.centreX), float(camera.focal * c[1] / c[2] + camera.centreY)};
  }
  return image;
}

}  // namespace runtime::vision
