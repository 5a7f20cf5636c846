#pragma once
// An MP4 file written frame by frame with FFmpeg: H.264 (libx264) where the library has it,
// else MPEG-4 part 2, and optionally an AAC track from 16-bit PCM. Pictures of any size are
// scaled to the video's size. The file grows under a temporary name beside the target and
// takes its name only once it is complete, so a crash never leaves a broken video behind.
// Errors are returned as texts; after one, the writer only accepts Abandon (or destruction).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "runtime/capture/video_codecs.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace runtime {

class Mp4Writer final : public IMp4Writer {
 public:
  Mp4Writer() = default;
  ~Mp4Writer() override;
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // An error text, empty once the file is open. The folder must exist.
  std::string Open(const std::filesystem::path& path, const Mp4Settings& settings) override;
  // The next picture, 1 ÷ frame rate after the previous one.
  std::string WriteVideoFrame(const FrameView& frame) override;
  // Interleaved samples of the audio track's channel count.
  std::string WriteAudio(std::span<const int16_t> interleaved) override;
  // Flushes the encoders, closes the file and gives it its name.
  std::string Finish() override;
  // Closes and deletes what was written.
  void Abandon() override;

  bool isOpen() const override { return _format != nullptr; }
  bool hasAudio() const override { return _audio != nullptr; }
  const std::string& videoEncoder() const override { return _videoEncoderName; }
  int64_t videoFrames() const override { return _videoPts; }

  // The video encoder this machine's FFmpeg offers: "libx264" or "mpeg4".
  static std::string PreferredVideoEncoder();

 private:
  std::string OpenVideo(const Mp4Settings& settings);
  std::string OpenAudio(const Mp4Settings& settings);
  std::string Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
  std::string EncodeAudioFrame(int samples);
  std::string Fail(std::string error);
  void Close();

  std::filesystem::path _path, _temporary;
  AVFormatContext* _format = nullptr;
  AVCodecContext* _video = nullptr;
  AVCodecContext* _audio = nullptr;
  AVStream* _videoStream = nullptr;
  AVStream* _audioStream = nullptr;
  AVFrame* _picture = nullptr;
  AVFrame* _sound = nullptr;
  AVPacket* _packet = nullptr;
  SwsContext* _scaler = nullptr;
  std::string _videoEncoderName;
  int64_t _videoPts = 0;
  int64_t _audioPts = 0;
  std::vector<std::vector<float>> _pending;  // per channel, waiting for a whole encoder frame
  bool _headerWritten = false;
  bool _failed = false;
};

}  // namespace runtime
