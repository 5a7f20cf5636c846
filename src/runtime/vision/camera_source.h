#pragma once
// Where camera frames come from: a webcam by device index, or a file standing in for one (a
// still picture shown every frame, or a video played in a loop), through OpenCV's capture.
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>

namespace runtime::vision {

class IFrameSource {
 public:
  virtual ~IFrameSource() = default;
  // The next frame (8-bit BGR); false when none is available now.
  virtual bool Read(cv::Mat& bgr) = 0;
};

class CameraSource final : public IFrameSource {
 public:
  // "0", "1", ...: that capture device; anything else: a picture or video file. Null with
  // `error` set when nothing can be opened.
  static std::unique_ptr<CameraSource> Open(const std::string& deviceOrFile, std::string& error);

  bool Read(cv::Mat& bgr) override;
  bool isStill() const { return !_still.empty(); }

 private:
  CameraSource() = default;
  cv::VideoCapture _capture;
  cv::Mat _still;
  bool _file = false;  // a video file starts again at its end
};

}  // namespace runtime::vision
