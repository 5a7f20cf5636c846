#pragma once
// Pictures for recognition tests: textured target pictures (noise, shapes and text, so they
// have features), cluttered scenes, and photos that put a picture into a scene through a
// perspective transform.
#include <array>
#include <opencv2/core.hpp>
#include <string>

namespace testkit::vision {

// A picture of `size` drawn from `seed`; different seeds give unrelated pictures.
cv::Mat TargetPicture(int seed, cv::Size size = {480, 640}, const std::string& text = "");
// A busy scene with no target in it.
cv::Mat Clutter(int seed, cv::Size size = {1280, 720});
// `scene` with `picture` warped so that its corners (TL, TR, BR, BL) land on `quad`.
cv::Mat Photo(const cv::Mat& picture, const cv::Mat& scene, const std::array<cv::Point2f, 4>& quad);
// The largest distance between matching corners.
double CornerError(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b);

}  // namespace testkit::vision
