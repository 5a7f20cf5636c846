#pragma once
// The codecs that the media module carries (FFmpeg and OpenCV's capture, which pull in a few
// hundred shared libraries): made on demand, so that an executable starts without them.
#include <memory>
#include <string>

#include "runtime/capture/video_codecs.h"
#include "runtime/vision/frame_source.h"

namespace runtime::media {

// Raised whenever these interfaces or the ones they return change: a module built from other
// sources refuses to serve.
inline constexpr int kMediaInterfaceVersion = 1;

class IMediaCodecs {
 public:
  virtual ~IMediaCodecs() = default;
  virtual std::unique_ptr<IMp4Writer> CreateMp4Writer() = 0;
  virtual std::unique_ptr<IVideoDecoder> CreateVideoDecoder() = 0;
  // Capture device `index`; null with `error` set when it cannot be opened.
  virtual std::unique_ptr<vision::IFrameSource> OpenCaptureDevice(int index, std::string& error) = 0;
  // A video file played in a loop; null with `error` set when it holds no readable video.
  virtual std::unique_ptr<vision::IFrameSource> OpenVideoFile(const std::string& path, std::string& error) = 0;
};

}  // namespace runtime::media

// The module's one entry point: its codecs, or null when `interfaceVersion` is not the one it
// was built with. The codecs live as long as the module stays loaded.
extern "C" runtime::media::IMediaCodecs* CompanionMediaCodecs(int interfaceVersion);
