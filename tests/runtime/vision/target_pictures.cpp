/*
 * Makes the test images: target pictures, cluttered backgrounds, and photos that show one on the
 * other. Everything random is drawn from a generator seeded by the caller's number, so a test can
 * make the same picture once to teach it and again to photograph it. Photo warps a picture onto a
 * quad in a scene, and CornerError measures how far a recognised quad is from that one. Two
 * converters copy between OpenCV's matrices and the runtime's images.
 */
#include "tests/runtime/vision/target_pictures.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace testkit::vision {

namespace {
cv::Scalar RandomColour(cv::RNG& rng) {
  return cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
}

// Draws over the picture in place and moves the shared generator on, so one more random draw in
// here changes everything drawn after it.
void Shapes(cv::Mat& m, cv::RNG& rng, int count, int maxSide) {
  for (int i = 0; i < count; ++i) {
    const cv::Point p(rng.uniform(0, m.cols), rng.uniform(0, m.rows));
    // For a 480 by 640 target maxSide is 160, which gives sizes from 20 to 159.
    const int r = rng.uniform(maxSide / 8, maxSide);
    switch (rng.uniform(0, 4)) {
      // The upper bound is left out, so the thickness runs from -1 to 5, and -1 fills the shape.
      case 0: cv::circle(m, p, r / 2, RandomColour(rng), rng.uniform(-1, 6), cv::LINE_AA); break;
      case 1:
        cv::rectangle(m, p, p + cv::Point(r, rng.uniform(r / 3, r)), RandomColour(rng), rng.uniform(-1, 6));
        break;
      case 2: {
        std::vector<cv::Point> poly;
        for (int k = 0; k < 5; ++k) poly.emplace_back(p.x + rng.uniform(-r, r), p.y + rng.uniform(-r, r));
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{poly}, RandomColour(rng), cv::LINE_AA);
        break;
      }
      default:
        // A line has no inside to fill, so its thickness starts at 1.
        cv::line(m, p, {rng.uniform(0, m.cols), rng.uniform(0, m.rows)}, RandomColour(rng), rng.uniform(1, 6),
                 cv::LINE_AA);
    }
  }
}
}  // namespace

cv::Mat TargetPicture(int seed, cv::Size size, const std::string& text) {
  cv::RNG rng(uint64_t(seed) * 7919 + 17);
  cv::Mat m(size, CV_8UC3);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, 2.0);  // grain a camera could resolve
  Shapes(m, rng, 60, std::min(size.width, size.height) / 3);
  const std::string label = text.empty() ? "Target " + std::to_string(seed) : text;
  // The baselines are a fifth of the height apart: 128, 256, 384 and 512 in a picture 640 high.
  for (int row = 0; row < 4; ++row)
    cv::putText(m, label, {rng.uniform(0, size.width / 3), size.height / 5 * (row + 1)}, cv::FONT_HERSHEY_DUPLEX, 1.4,
                RandomColour(rng), 3, cv::LINE_AA);
  return m;
}

cv::Mat Clutter(int seed, cv::Size size) {
  // Seeded by another formula than the target pictures, so the same number gives unrelated
  // streams: for 2, 209463 here and 15855 there.
  cv::RNG rng(uint64_t(seed) * 104729 + 5);
  cv::Mat m(size, CV_8UC3);
  rng.fill(m, cv::RNG::NORMAL, 128, 40);
  cv::GaussianBlur(m, m, {0, 0}, 3.0);
  Shapes(m, rng, 120, std::min(size.width, size.height) / 4);
  cv::putText(m, "kitchen table " + std::to_string(seed), {40, size.height - 40}, cv::FONT_HERSHEY_SIMPLEX, 1.5,
              RandomColour(rng), 2, cv::LINE_AA);
  return m;
}

cv::Mat Photo(const cv::Mat& picture, const cv::Mat& scene, const runtime::vision::TargetCorners& quad) {
  const float w = float(picture.cols), h = float(picture.rows);
  const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  const cv::Point2f to[4] = {
      {quad[0].x, quad[0].y}, {quad[1].x, quad[1].y}, {quad[2].x, quad[2].y}, {quad[3].x, quad[3].y}};
  const cv::Mat transform = cv::getPerspectiveTransform(from, to);
  cv::Mat warped, mask;
  cv::warpPerspective(picture, warped, transform, scene.size(), cv::INTER_LINEAR);
  // Nearest sampling keeps the mask at 0 or 255. Since copyTo takes every pixel whose mask is not
  // 0, smoothed edges would let in border pixels mixed with black.
  cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, transform, scene.size(),
                      cv::INTER_NEAREST);
  // Works on a copy, so one scene can serve for many photos.
  cv::Mat photo = scene.clone();
  warped.copyTo(photo, mask);
  cv::GaussianBlur(photo, photo, {0, 0}, 0.8);  // a lens is never perfectly sharp
  return photo;
}

double CornerError(const runtime::vision::TargetCorners& a, const runtime::vision::TargetCorners& b) {
  double worst = 0;
  for (int i = 0; i < 4; ++i) worst = std::max(worst, std::hypot(double(a[i].x) - b[i].x, double(a[i].y) - b[i].y));
  return worst;
}

runtime::vision::PixelImage Pixels(const cv::Mat& picture) {
  // The image holds one byte per channel; a deeper matrix would write past the end of its buffer.
  CV_Assert(picture.depth() == CV_8U);
  runtime::vision::PixelImage image(picture.cols, picture.rows, picture.channels());
  // The matrix made here only wraps the image's own buffer. Size and type match, so copyTo writes
  // into it and does not allocate another.
  picture.copyTo(cv::Mat(picture.rows, picture.cols, picture.type(), image.pixels.data()));
  return image;
}

cv::Mat ToMat(const runtime::vision::PixelImage& image) {
  // The clone owns its pixels, so the result can outlive the image, and writing to it does not
  // reach the const original.
  return cv::Mat(image.height, image.width, CV_8UC(image.channels), const_cast<uint8_t*>(image.pixels.data())).clone();
}

}  // namespace testkit::vision
