#pragma once
// Pictures for recognition tests: textured target pictures (noise, shapes and text, so they
// have features), cluttered scenes, and photos that put a picture into a scene through a
// perspective transform. Drawn with OpenCV, handed to the runtime as plain pixels.
#include <opencv2/core.hpp>
#include <string>

#include "runtime/vision/pixel_image.h"
#include "runtime/vision/target_detection.h"

namespace testkit::vision {

// A picture of `size` drawn from `seed`; different seeds give unrelated pictures.
cv::Mat TargetPicture(int seed, cv::Size size = {480, 640}, const std::string& text = "");
// A busy scene with no target in it.
cv::Mat Clutter(int seed, cv::Size size = {1280, 720});
// `scene` with `picture` warped so that its corners (TL, TR, BR, BL) land on `quad`.
cv::Mat Photo(const cv::Mat& picture, const cv::Mat& scene, const runtime::vision::TargetCorners& quad);
// The largest distance between matching corners.
double CornerError(const runtime::vision::TargetCorners& a, const runtime::vision::TargetCorners& b);

// A copy of an 8-bit grey, BGR or BGRA matrix as the runtime's pixels, and back.
runtime::vision::PixelImage Pixels(const cv::Mat& picture);
cv::Mat ToMat(const runtime::vision::PixelImage& image);

}  // namespace testkit::vision
