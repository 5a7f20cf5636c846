#include "runtime/vision/picture_file.h"

#include <fstream>
#include <iterator>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "runtime/web/image_decoder.h"

namespace runtime::vision {

cv::Mat DecodeBgrPicture(std::span<const uint8_t> bytes, std::string& error) {
  auto picture = web::DecodePicture(bytes, error);
  if (!picture) return {};
  const cv::Mat rgba(picture->height, picture->width, CV_8UC4, picture->rgba.data());
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

cv::Mat ReadBgrPicture(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return {};
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot read " + path;
    return {};
  }
  return DecodeBgrPicture(bytes, error);
}

bool IsPictureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  return web::LooksLikePicture({reinterpret_cast<const uint8_t*>(head), static_cast<size_t>(in.gcount())});
}

}  // namespace runtime::vision
