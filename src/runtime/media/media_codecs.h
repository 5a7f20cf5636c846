#pragma once
// What the media module carries (FFmpeg and OpenCV: capture, feature matching and pose
// solving, which pull in a few hundred shared libraries): made on demand, so that an
// executable starts without them. Only plain pixels and numbers cross this line.
#include <memory>
#include <string>

#include "runtime/capture/video_codecs.h"
#include "runtime/vision/camera_model.h"
#include "runtime/vision/frame_source.h"
#include "runtime/vision/target_matcher.h"

namespace runtime::media {

// Raised whenever these interfaces or the ones they return change: a module built from other
// sources refuses to serve.
inline constexpr int kMediaInterfaceVersion = 2;

class IMediaCodecs {
 public:
  virtual ~IMediaCodecs() = default;
  virtual std::unique_ptr<IMp4Writer> CreateMp4Writer() = 0;
  virtual std::unique_ptr<IVideoDecoder> CreateVideoDecoder() = 0;
  // Capture device `index`; null with `error` set when it cannot be opened.
  virtual std::unique_ptr<vision::IFrameSource> OpenCaptureDevice(int index, std::string& error) = 0;
  // A video file played in a loop; null with `error` set when it holds no readable video.
  virtual std::unique_ptr<vision::IFrameSource> OpenVideoFile(const std::string& path, std::string& error) = 0;
  // Image-target matching with these settings; pictures are added to what it returns.
  virtual std::unique_ptr<vision::ITargetMatcher> CreateTargetMatcher(const vision::TargetMatchOptions& options) = 0;
  // The transform that takes the flat `object` onto its corners `image` through `camera`; false
  // when none does.
  virtual bool SolvePlanarPose(const vision::PlanarOutline& object, const vision::TargetCorners& image,
                               const vision::CameraModel& camera, vision::RigidTransform& out) = 0;
};

}  // namespace runtime::media

// The module's one entry point: its codecs, or null when `interfaceVersion` is not the one it
// was built with. The codecs live as long as the module stays loaded.
extern "C" runtime::media::IMediaCodecs* CompanionMediaCodecs(int interfaceVersion);
