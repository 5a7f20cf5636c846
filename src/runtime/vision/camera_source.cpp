#include "runtime/vision/camera_source.h"

#include <algorithm>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

namespace runtime::vision {

std::unique_ptr<CameraSource> CameraSource::Open(const std::string& deviceOrFile, std::string& error) {
  std::unique_ptr<CameraSource> source(new CameraSource());
  const bool index = !deviceOrFile.empty() && deviceOrFile.size() <= 3 &&
                     std::all_of(deviceOrFile.begin(), deviceOrFile.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (index) {
    if (!source->_capture.open(std::stoi(deviceOrFile))) {
      error = "the camera " + deviceOrFile + " could not be opened";
      return nullptr;
    }
    return source;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(deviceOrFile, ec)) {
    error = "no camera device or file " + deviceOrFile;
    return nullptr;
  }
  if (cv::haveImageReader(deviceOrFile)) source->_still = cv::imread(deviceOrFile, cv::IMREAD_COLOR);
  if (!source->_still.empty()) return source;
  if (!source->_capture.open(deviceOrFile, cv::CAP_FFMPEG)) {
    error = "the file " + deviceOrFile + " is neither a picture nor a video that can be read";
    return nullptr;
  }
  source->_file = true;
  return source;
}

bool CameraSource::Read(cv::Mat& bgr) {
  if (!_still.empty()) {
    _still.copyTo(bgr);
    return true;
  }
  if (_capture.read(bgr) && !bgr.empty()) return true;
  if (!_file) return false;
  _capture.set(cv::CAP_PROP_POS_FRAMES, 0);
  return _capture.read(bgr) && !bgr.empty();
}

}  // namespace runtime::vision
