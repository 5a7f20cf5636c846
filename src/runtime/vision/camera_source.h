#pragma once
// Where camera frames come from: a webcam by device index, or a file standing in for one (a
// still picture shown every frame, or a video played in a loop). Pictures are decoded here;
// devices and videos go through the media module's capture, loaded when one is opened.
#include <memory>
#include <string>

#include "runtime/vision/frame_source.h"

namespace runtime::vision {

class CameraSource final : public IFrameSource {
 public:
  // "0", "1", ...: that capture device; anything else: a picture or video file. Null with
  // `error` set when nothing can be opened.
  static std::unique_ptr<CameraSource> Open(const std::string& deviceOrFile, std::string& error);

  bool Read(PixelImage& bgr) override;
  bool isStill() const { return !_still.empty(); }

 private:
  CameraSource() = default;
  std::unique_ptr<IFrameSource> _video;  // a device or a video file
  PixelImage _still;
};

}  // namespace runtime::vision
