/*
 * Picks between two kinds of frame supply from one string and hides the choice behind Read. A
 * short number means a capture device; other text must name a regular file, tried as a picture
 * first and then as a video. A source that Open returns has either _still filled or _video set,
 * and Read relies on that.
 */
#include "runtime/vision/camera_source.h"

#include <algorithm>
#include <filesystem>

#include "runtime/media/media_module.h"
#include "runtime/vision/picture_file.h"

namespace runtime::vision {

std::unique_ptr<CameraSource> CameraSource::Open(const std::string& deviceOrFile, std::string& error) {
  std::unique_ptr<CameraSource> source(new CameraSource());
  // At most three digits, so std::stoi cannot overflow; "7" and "007" both mean device 7, even
  // where a file has that name.
  const bool index = !deviceOrFile.empty() && deviceOrFile.size() <= 3 &&
                     std::all_of(deviceOrFile.begin(), deviceOrFile.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (index) {
    // Without the media module no device can be opened: the same answer as a missing one.
    media::IMediaCodecs* codecs = media::Codecs();
    std::string why;
    source->_video = codecs ? codecs->OpenCaptureDevice(std::stoi(deviceOrFile), why) : nullptr;
    if (!source->_video) {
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
  if (IsPictureFile(deviceOrFile)) {
    std::string why;
    source->_still = ReadBgrPicture(deviceOrFile, why);
    // A file that starts like a picture but does not decode is still tried as a video below.
    if (!source->_still.empty()) return source;
  }
  media::IMediaCodecs* codecs = media::Codecs();
  std::string why;
  source->_video = codecs ? codecs->OpenVideoFile(deviceOrFile, why) : nullptr;
  if (!source->_video) {
    error = "the file " + deviceOrFile + " is neither a picture nor a video that can be read";
    return nullptr;
  }
  return source;
}

bool CameraSource::Read(PixelImage& bgr) {
  if (!_still.empty()) {
    bgr = _still;
    return true;
  }
  return _video->Read(bgr);
}

}  // namespace runtime::vision
