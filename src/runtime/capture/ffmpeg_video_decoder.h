#pragma once
// A video file's pictures decoded with FFmpeg, in file order, scaled to RGBA on request.
#include "runtime/capture/video_codecs.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace runtime {

class FfmpegVideoDecoder final : public IVideoDecoder {
 public:
  FfmpegVideoDecoder() = default;
  ~FfmpegVideoDecoder() override;
  FfmpegVideoDecoder(const FfmpegVideoDecoder&) = delete;
  FfmpegVideoDecoder& operator=(const FfmpegVideoDecoder&) = delete;

  std::string Open(const std::string& path) override;
  int width() const override;
  int height() const override;
  double length() const override { return _length; }
  bool NextPicture(double& seconds) override;
  bool CopyPicture(int width, int height, uint8_t* rgbaBottomUp) override;

 private:
  void Close();

  AVFormatContext* _format = nullptr;
  AVCodecContext* _codec = nullptr;
  AVFrame* _frame = nullptr;
  AVPacket* _packet = nullptr;
  SwsContext* _scaler = nullptr;
  int _stream = -1;
  double _timeBase = 0;
  double _length = 0;
  bool _decoded = false;  // `_frame` holds a picture
};

}  // namespace runtime
