/*
 * Binds the codec interface to the FFmpeg and OpenCV classes, so that callers holding only the
 * interface need none of their headers. Each call forwards to one concrete class or function. The
 * object keeps no state of its own, so a single instance can serve every caller, and what it
 * creates belongs to the caller.
 */
#include "runtime/media/linked_media_codecs.h"

#include "runtime/capture/ffmpeg_video_decoder.h"
#include "runtime/capture/mp4_writer.h"
#include "runtime/vision/orb_target_matcher.h"
#include "runtime/vision/pnp_planar_pose.h"
#include "runtime/vision/video_capture_source.h"

namespace runtime::media {

std::unique_ptr<IMp4Writer> LinkedMediaCodecs::CreateMp4Writer() { return std::make_unique<Mp4Writer>(); }

std::unique_ptr<IVideoDecoder> LinkedMediaCodecs::CreateVideoDecoder() {
  return std::make_unique<FfmpegVideoDecoder>();
}

// A null result and the text in `error` come from the capture source and pass through unchanged.
std::unique_ptr<vision::IFrameSource> LinkedMediaCodecs::OpenCaptureDevice(int index, std::string& error) {
  return vision::VideoCaptureSource::OpenDevice(index, error);
}

std::unique_ptr<vision::IFrameSource> LinkedMediaCodecs::OpenVideoFile(const std::string& path, std::string& error) {
  return vision::VideoCaptureSource::OpenFile(path, error);
}

std::unique_ptr<vision::ITargetMatcher> LinkedMediaCodecs::CreateTargetMatcher(
    const vision::TargetMatchOptions& options) {
  return std::make_unique<vision::OrbTargetMatcher>(options);
}

bool LinkedMediaCodecs::SolvePlanarPose(const vision::PlanarOutline& object, const vision::TargetCorners& image,
                                        const vision::CameraModel& camera, vision::RigidTransform& out) {
  return vision::SolvePlanarPoseWithPnp(object, image, camera, out);
}

}  // namespace runtime::media
