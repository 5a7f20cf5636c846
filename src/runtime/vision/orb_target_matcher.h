#pragma once
// Finds known flat pictures (image targets) in camera frames by their features: ORB key
// points of each picture, matched against the frame's with a Hamming brute-force matcher and
// the ratio test, then a homography fitted with RANSAC. A picture counts as present when
// enough matches agree with one homography and its outline lands in the frame as a convex
// quadrilateral of a useful size. Stateless between frames. Built into the media module only.
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <string>
#include <vector>

#include "runtime/vision/target_matcher.h"

namespace runtime::vision {

class OrbTargetMatcher final : public ITargetMatcher {
 public:
  explicit OrbTargetMatcher(TargetMatchOptions options);

  std::string AddTarget(const std::string& name, const PixelImage& picture) override;
  std::vector<TargetDetection> Recognize(const PixelImage& frame) const override;

 private:
  struct Target {
    std::string name;
    cv::Size size;  // original pixels
    double scale;   // described pixels per original pixel
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
  };
  bool Match(const Target& target, const std::vector<cv::KeyPoint>& frameKeypoints, const cv::Mat& frameDescriptors,
             cv::Size frameSize, TargetDetection& out) const;

  TargetMatchOptions _options;
  cv::Ptr<cv::ORB> _targetOrb;
  cv::Ptr<cv::ORB> _frameOrb;
  cv::Ptr<cv::BFMatcher> _matcher;
  std::vector<Target> _targets;
};

// A grey copy of a grey, BGR or BGRA picture (shares the pixels when already grey).
cv::Mat ToGrey(const cv::Mat& picture);
// A matrix over the image's own pixels, which must outlive it.
cv::Mat MatOver(const PixelImage& image);

}  // namespace runtime::vision
