#pragma once
// The video player: decodes a video file's picture (with the media module's decoder) into a
// texture as the frame clock runs (a world pump), one picture whenever its time has come.
// Sound is not played. `Mp4Playback` makes players for the platform's video playback service.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/capture.h"
#include "runtime/capture/video_codecs.h"

namespace engine {
class World;
}

namespace runtime {

class Mp4Player final : public capture::IVideoPlayer {
 public:
  explicit Mp4Player(engine::World& world);
  ~Mp4Player() override;
  Mp4Player(const Mp4Player&) = delete;
  Mp4Player& operator=(const Mp4Player&) = delete;

  void SetUrl(const std::string& url) override;
  void SetTargetTexture(engine::TexturePtr texture) override { _texture = std::move(texture); }
  engine::TexturePtr texture() override { return _texture; }
  void Prepare(std::function<void(bool ok)> prepared) override;
  bool isPrepared() override { return _open; }
  void Play() override;
  void Pause() override { _playing = false; }
  void Stop() override;
  bool isPlaying() override { return _playing; }
  double time() override { return _time; }
  void SetTime(double seconds) override;
  double length() override { return _length; }
  void SetLoopPointReached(std::function<void()> reached) override { _reached = std::move(reached); }

  int picturesShown() const { return _shown; }
  // The per-frame work; public for owners without a world pump.
  void Update(double deltaSeconds);

 private:
  bool Open();
  void Close();
  // Decodes up to the picture due at `_time`; false at the end of the file.
  bool DecodeUntil(double time);
  void Show();

  engine::World* _world;
  int _pump = -1;
  std::string _path;
  engine::TexturePtr _texture;
  std::function<void()> _reached;
  std::unique_ptr<IVideoDecoder> _decoder;
  bool _open = false;
  double _length = 0;
  double _time = 0;
  double _nextPts = -1;  // the decoded picture not yet shown, or -1
  bool _playing = false;
  bool _ended = false;
  int _shown = 0;
};

class Mp4Playback final : public capture::IVideoPlayback {
 public:
  explicit Mp4Playback(engine::World& world) : _world(world) {}
  ~Mp4Playback() override { capture::VideoPlayback::Reset(this); }
  std::unique_ptr<capture::IVideoPlayer> CreatePlayer() override { return std::make_unique<Mp4Player>(_world); }

 private:
  engine::World& _world;
};

}  // namespace runtime
