/*
 * Frames come out of OpenCV's capture in two steps: ReadMat decodes the next one into the _frame
 * member, then Read checks its format and copies it into the caller's image. The open functions
 * return the object only once its capture has opened.
 */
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

bool VideoCaptureSource::ReadMat() {
  if (_capture.read(_frame) && !_frame.empty()) return true;
  if (!_file) return false;
  // A failed read of a file counts as its end: go back to frame 0 and try once more, so a file
  // without a readable frame gives false instead of looping here.
  _capture.set(cv::CAP_PROP_POS_FRAMES, 0);
  return _capture.read(_frame) && !_frame.empty();
}

bool VideoCaptureSource::Read(PixelImage& bgr) {
  // Refused before bgr is touched, so the caller's previous picture stays whole.
  if (!ReadMat() || _frame.depth() != CV_8U || (_frame.channels() != 1 && _frame.channels() != 3)) return false;
  bgr.width = _frame.cols;
  bgr.height = _frame.rows;
  bgr.channels = _frame.channels();
  bgr.pixels.resize(PixelImage::ByteCount(bgr.width, bgr.height, bgr.channels));
  // Into the caller's buffer, which keeps its capacity from frame to frame.
  cv::Mat into(bgr.height, bgr.width, _frame.type(), bgr.pixels.data());
  // Size and type already match, so copyTo writes into the wrapped buffer instead of allocating
  // its own.
  _frame.copyTo(into);
  return true;
}

}  // namespace runtime::vision
