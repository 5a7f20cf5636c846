#include "runtime/media/linked_media_codecs.h"

#include "runtime/capture/ffmpeg_video_decoder.h"
#include "runtime/capture/mp4_writer.h"
#include "runtime/vision/video_capture_source.h"

namespace runtime::media {

std::unique_ptr<IMp4Writer> LinkedMediaCodecs::CreateMp4Writer() { return std::make_unique<Mp4Writer>(); }

std::unique_ptr<IVideoDecoder> LinkedMediaCodecs::CreateVideoDecoder() {
  return std::make_unique<FfmpegVideoDecoder>();
}

std::unique_ptr<vision::IFrameSource> LinkedMediaCodecs::OpenCaptureDevice(int index, std::string& error) {
  return vision::VideoCaptureSource::OpenDevice(index, error);
}

std::unique_ptr<vision::IFrameSource> LinkedMediaCodecs::OpenVideoFile(const std::string& path, std::string& error) {
  return vision::VideoCaptureSource::OpenFile(path, error);
}

}  // namespace runtime::media
