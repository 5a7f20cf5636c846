#pragma once
// The codecs themselves: FFmpeg's MP4 writer and decoder, OpenCV's capture, feature matching
// and pose solver. The media module serves them; tests that link them install them in its
// place (InstallCodecs).
#include "runtime/media/media_codecs.h"

namespace runtime::media {

class LinkedMediaCodecs final : public IMediaCodecs {
 public:
  std::unique_ptr<IMp4Writer> CreateMp4Writer() override;
  std::unique_ptr<IVideoDecoder> CreateVideoDecoder() override;
  std::unique_ptr<vision::IFrameSource> OpenCaptureDevice(int index, std::string& error) override;
  std::unique_ptr<vision::IFrameSource> OpenVideoFile(const std::string& path, std::string& error) override;
  std::unique_ptr<vision::ITargetMatcher> CreateTargetMatcher(const vision::TargetMatchOptions& options) override;
  bool SolvePlanarPose(const vision::PlanarOutline& object, const vision::TargetCorners& image,
                       const vision::CameraModel& camera, vision::RigidTransform& out) override;
};

}  // namespace runtime::media
