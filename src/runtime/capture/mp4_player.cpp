/*
 * Shows a video file's pictures in a texture as its own clock advances. The clock moves by frame
 * deltas or jumps on a seek, and each move decodes forward, keeping one picture in hand until its
 * time comes. As the decoder only goes forward, a step back opens the file again. Opening clears
 * the playback state, so callers set what they need afterwards.
 */
#include "runtime/capture/mp4_player.h"

#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/time.h"
#include "runtime/core/world.h"
#include "runtime/media/media_module.h"

namespace runtime {

Mp4Player::Mp4Player(engine::World& world) : _world(&world) {
  _pump = world.AddPump([this] {
    if (_playing) Update(engine::Time::deltaTime());
  });
}

Mp4Player::~Mp4Player() {
  // The pump holds `this`, so it is removed first, and the world must outlive the player.
  _world->RemovePump(_pump);
  Close();
}

void Mp4Player::SetUrl(const std::string& url) {
  const std::string scheme = "file://";
  _path = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
  Close();
}

void Mp4Player::Close() {
  _decoder.reset();
  _open = false;
  _playing = false;
  _ended = false;
  _time = 0;
  _nextPts = -1;
}

bool Mp4Player::Open() {
  Close();
  media::IMediaCodecs* codecs = media::Codecs();
  // Without the media module no file can be read: the same failure as a missing one.
  _decoder = codecs ? codecs->CreateVideoDecoder() : nullptr;
  const std::string error = _decoder ? _decoder->Open(_path) : "The video " + _path + " cannot be opened";
  if (!error.empty()) {
    engine::Debug::LogError(error);
    _decoder.reset();
    return false;
  }
  _open = true;
  _length = _decoder->length();
  // Only made when none is set; otherwise pictures are scaled to the texture already there.
  if (!_texture) _texture = std::make_shared<engine::Texture2D>(_decoder->width(), _decoder->height(), "Video");
  return true;
}

// With pictures at 0, 0.04 and 0.08 s, a time of 0.05 shows the first two and keeps the third.
bool Mp4Player::DecodeUntil(double time) {
  while (true) {
    if (_nextPts >= 0) {
      if (_nextPts > time + 1e-6) return true;
      // Has to come before the next `NextPicture`, which replaces the picture being copied.
      Show();
      _nextPts = -1;
    }
    double pts = 0;
    if (!_decoder->NextPicture(pts)) return false;
    // Negative times become 0, since -1 means no picture in hand.
    _nextPts = pts < 0 ? 0 : pts;
  }
}

void Mp4Player::Show() {
  const int w = _texture->width(), h = _texture->height();
  std::vector<engine::Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  static_assert(sizeof(engine::Color32) == 4);
  if (!_decoder->CopyPicture(w, h, reinterpret_cast<uint8_t*>(pixels.data()))) return;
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
    // Opening clears the flag, so it is carried across.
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
  // Called last, with the state settled, so that the callback can restart playback.
  if (_reached) _reached();
}

}  // namespace runtime
