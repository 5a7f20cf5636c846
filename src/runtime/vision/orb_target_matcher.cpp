/*
 * Describes pictures as ORB key points with binary descriptors and looks for each of them in a
 * frame. AddTarget describes a picture once; Recognize describes the frame once and hands the same
 * key points to Match for every target. Match converts back to original picture pixels before
 * fitting, so corners and homography refer to the full-size picture.
 */
#include "runtime/vision/orb_target_matcher.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace runtime::vision {

cv::Mat ToGrey(const cv::Mat& picture) {
  if (picture.channels() == 1) return picture;
  cv::Mat grey;
  cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  return grey;
}

cv::Mat MatOver(const PixelImage& image) {
  // OpenCV only reads through it here; the const is the caller's.
  return cv::Mat(image.height, image.width, CV_8UC(image.channels), const_cast<uint8_t*>(image.pixels.data()));
}

// The Hamming norm counts differing bits, which suits ORB's bit-string descriptors. Eight pyramid
// levels at a step of 1.2 span a size ratio of about 3.6 (1.2 to the power 7).
OrbTargetMatcher::OrbTargetMatcher(TargetMatchOptions options)
    : _options(options),
      _targetOrb(cv::ORB::create(options.targetFeatures, 1.2f, 8)),
      _frameOrb(cv::ORB::create(options.frameFeatures, 1.2f, 8)),
      _matcher(cv::BFMatcher::create(cv::NORM_HAMMING)) {}

std::string OrbTargetMatcher::AddTarget(const std::string& name, const PixelImage& image) {
  if (name.empty()) return "an image target needs a name";
  if (!image.valid()) return "the picture of \"" + name + "\" is empty or not 8-bit grey, BGR or BGRA";
  const cv::Mat picture = MatOver(image);
  Target target{name, picture.size(), 1.0, {}, {}};
  cv::Mat grey = ToGrey(picture);
  const int side = std::max(picture.cols, picture.rows);
  if (side > _options.maxTargetSide) {
    // With a limit of 640, a 1280 x 960 picture gets scale 0.5 and is described at 640 x 480. grey
    // may share the caller's pixels, but the smaller result gets a buffer of its own.
    target.scale = double(_options.maxTargetSide) / side;
    cv::resize(grey, grey, cv::Size(), target.scale, target.scale, cv::INTER_AREA);
  }
  _targetOrb->detectAndCompute(grey, cv::noArray(), target.keypoints, target.descriptors);
  // Each key point gives at most one match, so a picture with fewer than minInliers could never
  // pass Match. Returning before the erase keeps an earlier picture of this name in use.
  if (static_cast<int>(target.keypoints.size()) < _options.minInliers)
    return "the picture of \"" + name + "\" has too few features to be recognised (" +
           std::to_string(target.keypoints.size()) + ")";
  std::erase_if(_targets, [&](const Target& t) { return t.name == name; });
  _targets.push_back(std::move(target));
  return {};
}

std::vector<TargetDetection> OrbTargetMatcher::Recognize(const PixelImage& frame) const {
  std::vector<TargetDetection> found;
  if (!frame.valid() || _targets.empty()) return found;
  const cv::Mat grey = ToGrey(MatOver(frame));
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  _frameOrb->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
  if (static_cast<int>(keypoints.size()) < _options.minInliers) return found;
  for (const auto& target : _targets) {
    TargetDetection detection;
    if (Match(target, keypoints, descriptors, grey.size(), detection)) found.push_back(std::move(detection));
  }
  return found;
}

namespace {
double QuadArea(const std::array<cv::Point2f, 4>& q) {
  double twice = 0;
  // The shoelace sum is twice the signed area, its sign depending on the winding. A square of side
  // 2 sums to 8, giving an area of 4.
  for (int i = 0; i < 4; ++i) twice += double(q[i].x) * q[(i + 1) % 4].y - double(q[(i + 1) % 4].x) * q[i].y;
  return std::abs(twice) / 2;
}
}  // namespace

bool OrbTargetMatcher::Match(const Target& target, const std::vector<cv::KeyPoint>& frameKeypoints,
                             const cv::Mat& frameDescriptors, cv::Size frameSize, TargetDetection& out) const {
  std::vector<std::vector<cv::DMatch>> knn;
  _matcher->knnMatch(target.descriptors, frameDescriptors, knn, 2);
  std::vector<cv::Point2f> from, to;
  for (const auto& m : knn) {
    // Keeps a match only if it clearly beats the runner-up: at ratio 0.75, distances 30 and 50
    // pass (30 < 37.5), while 40 and 50 do not. A lone neighbour has no runner-up to be judged by.
    if (m.size() < 2 || m[0].distance >= _options.ratio * m[1].distance) continue;
    const cv::Point2f p = target.keypoints[m[0].queryIdx].pt;
    // At scale 0.5 a key point at (100, 50) goes back to (200, 100).
    from.emplace_back(p.x / float(target.scale), p.y / float(target.scale));  // original picture pixels
    to.push_back(frameKeypoints[m[0].trainIdx].pt);
  }
  if (static_cast<int>(from.size()) < _options.minInliers) return false;
  std::vector<unsigned char> mask;
  cv::Mat h = cv::findHomography(from, to, cv::RANSAC, _options.ransacPixels, mask, 2000, 0.995);
  if (h.empty()) return false;
  const int inliers = cv::countNonZero(mask);
  // A fitted homography may rest on only a few of the matches, so the supporters marked in mask
  // are counted again.
  if (inliers < _options.minInliers) return false;

  const float w = float(target.size.width), hgt = float(target.size.height);
  std::vector<cv::Point2f> outline{{0, 0}, {w, 0}, {w, hgt}, {0, hgt}}, projected;
  cv::perspectiveTransform(outline, projected, h);
  std::array<cv::Point2f, 4> corners{projected[0], projected[1], projected[2], projected[3]};
  // A homography through matches by chance folds or squashes the outline.
  std::vector<cv::Point2f> quad(corners.begin(), corners.end());
  if (!cv::isContourConvex(quad)) return false;
  // At the default fraction of 0.002, a 640 x 480 frame asks for about 614 pixels, roughly 25 x
  // 25.
  if (QuadArea(corners) < _options.minAreaFraction * frameSize.area()) return false;
  // A NaN area compares false above and would slip through, hence the explicit test.
  for (const auto& c : corners)
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;

  out.name = target.name;
  for (size_t i = 0; i < corners.size(); ++i) out.corners[i] = {corners[i].x, corners[i].y};
  const cv::Matx33d homography(h);
  std::copy(homography.val, homography.val + 9, out.homography.begin());
  out.inliers = inliers;
  return true;
}

}  // namespace runtime::vision
