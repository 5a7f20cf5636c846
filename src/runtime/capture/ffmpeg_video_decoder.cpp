/*
 * Steps through a video file's pictures with FFmpeg and converts the current one to bottom-up
 * RGBA. Opening picks the best video stream and starts its decoder; each step then feeds packets
 * until the decoder yields a picture. The copy works on the picture of the latest step, so it has
 * to come before the next one. There is no seeking: going back means opening again.
 */
#include "runtime/capture/ffmpeg_video_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace runtime {

FfmpegVideoDecoder::~FfmpegVideoDecoder() { Close(); }

// Also cleans up after a half-finished open, so the pointers may be null. The av calls reset the
// pointers they free, but `sws_freeContext` does not, hence the assignment.
void FfmpegVideoDecoder::Close() {
  sws_freeContext(_scaler);
  _scaler = nullptr;
  av_packet_free(&_packet);
  av_frame_free(&_frame);
  avcodec_free_context(&_codec);
  avformat_close_input(&_format);
  _stream = -1;
  _length = 0;
  _decoded = false;
}

int FfmpegVideoDecoder::width() const { return _codec ? _codec->width : 0; }
int FfmpegVideoDecoder::height() const { return _codec ? _codec->height : 0; }

std::string FfmpegVideoDecoder::Open(const std::string& path) {
  Close();
  // The decoders' notes would go to standard error, which belongs to the host.
  av_log_set_level(AV_LOG_ERROR);
  if (path.empty() || avformat_open_input(&_format, path.c_str(), nullptr, nullptr) < 0)
    return "The video " + path + " cannot be opened";
  const AVCodec* decoder = nullptr;
  if (avformat_find_stream_info(_format, nullptr) < 0 ||
      (_stream = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0 || !decoder) {
    Close();
    return "The file " + path + " holds no video that can be decoded";
  }
  AVStream* stream = _format->streams[_stream];
  _codec = avcodec_alloc_context3(decoder);
  if (!_codec || avcodec_parameters_to_context(_codec, stream->codecpar) < 0 ||
      avcodec_open2(_codec, decoder, nullptr) < 0) {
    Close();
    return "The video decoder for " + path + " cannot start";
  }
  _frame = av_frame_alloc();
  _packet = av_packet_alloc();
  _timeBase = av_q2d(stream->time_base);
  // The container counts in units of AV_TIME_BASE, a millionth of a second: 2500000 is 2.5 s. An
  // unknown duration becomes 0.
  _length = _format->duration > 0 ? static_cast<double>(_format->duration) / AV_TIME_BASE : 0;
  return {};
}

bool FfmpegVideoDecoder::NextPicture(double& seconds) {
  if (!_codec) return false;
  while (true) {
    // Asked before any packet is sent, since one packet can yield several pictures or none.
    const int got = avcodec_receive_frame(_codec, _frame);
    if (got == 0) {
      const int64_t pts = _frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : _frame->best_effort_timestamp;
      seconds = static_cast<double>(pts) * _timeBase;
      _decoded = true;
      return true;
    }
    if (got == AVERROR_EOF) return false;
    // The decoder wants more: the next packet of the video, or the end.
    int read = 0;
    while ((read = av_read_frame(_format, _packet)) >= 0 && _packet->stream_index != _stream) av_packet_unref(_packet);
    // A null packet marks the end, and the decoder then hands out the pictures it still holds
    // before it reports EOF.
    if (read < 0) {
      avcodec_send_packet(_codec, nullptr);
    } else {
      avcodec_send_packet(_codec, _packet);
      av_packet_unref(_packet);
    }
  }
}

bool FfmpegVideoDecoder::CopyPicture(int width, int height, uint8_t* rgbaBottomUp) {
  if (!_decoded || width <= 0 || height <= 0) return false;
  _scaler = sws_getCachedContext(_scaler, _frame->width, _frame->height, static_cast<AVPixelFormat>(_frame->format),
                                 width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!_scaler) return false;
  uint8_t* rgba[4] = {};
  int strides[4] = {};
  if (av_image_alloc(rgba, strides, width, height, AV_PIX_FMT_RGBA, 32) < 0) return false;
  sws_scale(_scaler, _frame->data, _frame->linesize, 0, _frame->height, rgba, strides);
  // Rows are padded in the scaled image: at width 50 a row has 200 bytes but a stride of 224.
  // Copying row by row drops the padding and flips the image; of 3 rows, row 0 lands in row 2.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row)
    std::memcpy(rgbaBottomUp + static_cast<size_t>(height - 1 - row) * rowBytes,
                rgba[0] + static_cast<size_t>(row) * static_cast<size_t>(strides[0]), rowBytes);
  av_freep(&rgba[0]);
  return true;
}

}  // namespace runtime
