#include "runtime/capture/mp4_player.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/time.h"
#include "runtime/core/world.h"

namespace runtime {

Mp4Player::Mp4Player(engine::World& world) : _world(&world) {
  _pump = world.AddPump([this] {
    if (_playing) Update(engine::Time::deltaTime());
  });
}

Mp4Player::~Mp4Player() {
  _world->RemovePump(_pump);
  Close();
}

void Mp4Player::SetUrl(const std::string& url) {
  const std::string scheme = "file://";
  _path = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
  Close();
}

void Mp4Player::Close() {
  sws_freeContext(_scaler);
  _scaler = nullptr;
  av_packet_free(&_packet);
  av_frame_free(&_frame);
  avcodec_free_context(&_codec);
  avformat_close_input(&_format);
  _stream = -1;
  _playing = false;
  _ended = false;
  _time = 0;
  _nextPts = -1;
}

bool Mp4Player::Open() {
  Close();
  av_log_set_level(AV_LOG_ERROR);
  if (_path.empty() || avformat_open_input(&_format, _path.c_str(), nullptr, nullptr) < 0) {
    engine::Debug::LogError("The video " + _path + " cannot be opened");
    return false;
  }
  const AVCodec* decoder = nullptr;
  if (avformat_find_stream_info(_format, nullptr) < 0 ||
      (_stream = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0 || !decoder) {
    engine::Debug::LogError("The file " + _path + " holds no video that can be decoded");
    Close();
    return false;
  }
  AVStream* stream = _format->streams[_stream];
  _codec = avcodec_alloc_context3(decoder);
  if (!_codec || avcodec_parameters_to_context(_codec, stream->codecpar) < 0 ||
      avcodec_open2(_codec, decoder, nullptr) < 0) {
    engine::Debug::LogError("The video decoder for " + _path + " cannot start");
    Close();
    return false;
  }
  _frame = av_frame_alloc();
  _packet = av_packet_alloc();
  _timeBase = av_q2d(stream->time_base);
  _length = _format->duration > 0 ? static_cast<double>(_format->duration) / AV_TIME_BASE : 0;
  if (!_texture) _texture = std::make_shared<engine::Texture2D>(_codec->width, _codec->height, "Video");
  return true;
}

bool Mp4Player::DecodeUntil(double time) {
  while (true) {
    if (_nextPts >= 0) {
      if (_nextPts > time + 1e-6) return true;
      Show();
      _nextPts = -1;
    }
    const int got = avcodec_receive_frame(_codec, _frame);
    if (got == 0) {
      const int64_t pts = _frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : _frame->best_effort_timestamp;
      _nextPts = static_cast<double>(pts) * _timeBase;
      continue;
    }
    if (got == AVERROR_EOF) return false;
    // The decoder wants more: the next packet of the video, or the end.
    int read = 0;
    while ((read = av_read_frame(_format, _packet)) >= 0 && _packet->stream_index != _stream) av_packet_unref(_packet);
    if (read < 0) {
      avcodec_send_packet(_codec, nullptr);
    } else {
      avcodec_send_packet(_codec, _packet);
      av_packet_unref(_packet);
    }
  }
}

void Mp4Player::Show() {
  const int w = _texture->width(), h = _texture->height();
  _scaler = sws_getCachedContext(_scaler, _frame->width, _frame->height, static_cast<AVPixelFormat>(_frame->format), w,
                                 h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!_scaler) return;
  uint8_t* rgba[4] = {};
  int strides[4] = {};
  if (av_image_alloc(rgba, strides, w, h, AV_PIX_FMT_RGBA, 32) < 0) return;
  sws_scale(_scaler, _frame->data, _frame->linesize, 0, _frame->height, rgba, strides);
  // Texture rows run from the bottom.
  std::vector<engine::Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int row = 0; row < h; ++row)
    std::memcpy(pixels.data() + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w),
                rgba[0] + static_cast<size_t>(row) * static_cast<size_t>(strides[0]), static_cast<size_t>(w) * 4);
  av_freep(&rgba[0]);
  _texture->SetPixels32(std::move(pixels));
  _texture->Apply();
  ++_shown;
}

void Mp4Player::Prepare(std::function<void(bool)> prepared) {
  bool ok = Open();
  if (ok) _ended = !DecodeUntil(0);  // the first picture shows at once
  if (prepared) engine::MainThread::Post([prepared = std::move(prepared), ok] { prepared(ok); });
}

void Mp4Player::Play() {
  if (!isPrepared() && !Open()) return;
  if (_ended) SetTime(0);
  _playing = true;
}

void Mp4Player::Stop() {
  _playing = false;
  if (isPrepared()) SetTime(0);
}

void Mp4Player::SetTime(double seconds) {
  if (!isPrepared()) return;
  if (seconds < _time || _ended) {
    const bool playing = _playing;
    if (!Open()) return;
    _playing = playing;
  }
  _time = seconds < 0 ? 0 : seconds;
  _ended = !DecodeUntil(_time);
}

void Mp4Player::Update(double deltaSeconds) {
  if (!_playing || !isPrepared()) return;
  _time += deltaSeconds;
  if (DecodeUntil(_time)) return;
  _playing = false;
  _ended = true;
  if (_reached) _reached();
}

}  // namespace runtime
