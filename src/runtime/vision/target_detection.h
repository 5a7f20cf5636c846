#pragma once
// What the recogniser is told and what it finds, in plain numbers: the same on both sides of
// the media module, which does the recognising.
#include <array>
#include <string>

namespace runtime::vision {

struct PixelPoint {
  float x = 0;
  float y = 0;
};

// Top-left, top-right, bottom-right, bottom-left.
using TargetCorners = std::array<PixelPoint, 4>;

struct TargetDetection {
  std::string name;
  TargetCorners corners;               // the picture's corners in frame pixels
  std::array<double, 9> homography{};  // picture pixels -> frame pixels, row by row
  int inliers = 0;
};

struct TargetMatchOptions {
  int targetFeatures = 500;
  int frameFeatures = 1500;
  float ratio = 0.75f;        // best / second-best distance of an accepted match
  double ransacPixels = 5.0;  // reprojection error of an inlier, in frame pixels
  int minInliers = 20;
  int maxTargetSide = 640;         // pictures are described at most this large
  double minAreaFraction = 0.002;  // of the frame's area
};

}  // namespace runtime::vision
