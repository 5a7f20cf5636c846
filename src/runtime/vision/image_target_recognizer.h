#pragma once
// Finds known flat pictures (image targets) in camera frames by their features: ORB key
// points of each picture, matched against the frame's with a Hamming brute-force matcher and
// the ratio test, then a homography fitted with RANSAC. A picture counts as present when
// enough matches agree with one homography and its outline lands in the frame as a convex
// quadrilateral of a useful size. Stateless between frames; found/lost debouncing and poses
// belong to the caller.
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <string>
#include <vector>

namespace runtime::vision {

struct TargetDetection {
  std::string name;
  // The picture's corners in frame pixels: top-left, top-right, bottom-right, bottom-left.
  std::array<cv::Point2f, 4> corners;
  cv::Matx33d homography;  // picture pixels -> frame pixels
  int inliers = 0;
};

class ImageTargetRecognizer {
 public:
  struct Options {
    int targetFeatures = 500;
    int frameFeatures = 1500;
    float ratio = 0.75f;        // best / second-best distance of an accepted match
    double ransacPixels = 5.0;  // reprojection error of an inlier, in frame pixels
    int minInliers = 20;
    int maxTargetSide = 640;         // pictures are described at most this large
    double minAreaFraction = 0.002;  // of the frame's area
  };

  ImageTargetRecognizer();
  explicit ImageTargetRecognizer(Options options);

  // Describes `picture` (BGR, BGRA or grey) under `name`; an error text, empty on success.
  // A name added again replaces its picture.
  std::string AddTarget(const std::string& name, const cv::Mat& picture);
  std::string AddTargetFile(const std::string& name, const std::string& path);
  // From the bytes of a PNG or JPEG file (as a content bundle holds them).
  std::string AddTargetEncoded(const std::string& name, const std::vector<uint8_t>& bytes);
  size_t targetCount() const { return _targets.size(); }
  // The picture's size in its own pixels (0 x 0 for an unknown name).
  cv::Size TargetSize(const std::string& name) const;

  // Every target found in `frame` (BGR, BGRA or grey), at most one detection each.
  std::vector<TargetDetection> Recognize(const cv::Mat& frame) const;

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

  Options _options;
  cv::Ptr<cv::ORB> _targetOrb;
  cv::Ptr<cv::ORB> _frameOrb;
  cv::Ptr<cv::BFMatcher> _matcher;
  std::vector<Target> _targets;
};

// A grey copy of a BGR, BGRA or grey picture (shares the pixels when already grey).
cv::Mat ToGrey(const cv::Mat& picture);

}  // namespace runtime::vision
