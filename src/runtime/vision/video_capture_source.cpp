#include "runtime/vision/video_capture_source.h"

namespace runtime::vision {

std::unique_ptr<VideoCaptureSource> VideoCaptureSource::OpenDevice(int index, std::string& error) {
  std::unique_ptr<VideoCaptureSource> source(new VideoCaptureSource());
  if (!source->_capture.open(index)) {
    error = "the camera " + std::to_string(index) + " could not be opened";
    return nullptr;
  }
  return source;
}

std::unique_ptr<VideoCaptureSource> VideoCaptureSource::OpenFile(const std::string& path, std::string& error) {
  std::unique_ptr<VideoCaptureSource> source(new VideoCaptureSource());
  if (!source->_capture.open(path, cv::CAP_FFMPEG)) {
    error = "the file " + path + " is not a video that can be read";
    return nullptr;
  }
  source->_file = true;
  return source;
}

bool VideoCaptureSource::Read(cv::Mat& bgr) {
  if (_capture.read(bgr) && !bgr.empty()) return true;
  if (!_file) return false;
  _capture.set(cv::CAP_PROP_POS_FRAMES, 0);
  return _capture.read(bgr) && !bgr.empty();
}

}  // namespace runtime::vision
