#pragma once
// A capture device or a video file (played in a loop) read through OpenCV's capture, which
// brings FFmpeg and GStreamer along: built into the media module only.
#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

#include "runtime/vision/frame_source.h"

namespace runtime::vision {

class VideoCaptureSource final : public IFrameSource {
 public:
  // Null with `error` set when the device or the file cannot be opened.
  static std::unique_ptr<VideoCaptureSource> OpenDevice(int index, std::string& error);
  static std::unique_ptr<VideoCaptureSource> OpenFile(const std::string& path, std::string& error);

  bool Read(PixelImage& bgr) override;

 private:
  VideoCaptureSource() = default;
  bool ReadMat();
  cv::VideoCapture _capture;
  cv::Mat _frame;
  bool _file = false;  // a video file starts again at its end
};

}  // namespace runtime::vision
