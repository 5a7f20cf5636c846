#pragma once
// Sound: decoded clips, audio sources as components, a mixer with groups whose gains are
// exposed parameters in decibels, and the audio request that downloads a clip.
//
// Clips hold their whole PCM, decoded when they are made, so the length is known before
// anything plays and seeking is exact. Sources are mixed by the frame clock: a source that
// plays advances by exactly the time the audio output consumed since the last frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/web.h"

namespace engine {

// Immutable 16-bit PCM, interleaved by channel. Shared between the owner of a song record and
// the sources that play it.
class AudioClip {
 public:
  // Null when the layout is impossible (no channels, no rate, a partial frame).
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<int16_t> pcm);

  const std::string& name() const { return _name; }
  void set_name(std::string name) { _name = std::move(name); }
  int channels() const { return _channels; }
  int frequency() const { return _frequency; }
  int64_t samples() const { return _samples; }  // per channel
  // Seconds: samples / frequency. A source played to its end reports exactly this position.
  double length() const { return static_cast<double>(_samples) / _frequency; }
  std::span<const int16_t> pcm() const { return _pcm; }

  // Copies samples from `offsetSamples` (per channel) into `out` as -1..1; returns how many
  // values were written (fewer at the end of the clip).
  size_t GetData(std::span<float> out, int64_t offsetSamples) const;

 private:
  AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> pcm);
  std::string _name;
  int _channels;
  int _frequency;
  int64_t _samples;
  std::vector<int16_t> _pcm;
};

// A group of the mixer: its sources are scaled by the gain of the exposed parameter the
// group is routed to. A group without a parameter plays at unity gain.
struct AudioMixerGroup {
  std::string name;
  std::string parameter;
};

// The mixer's exposed parameters are attenuations in decibels: 0 dB is unity, -80 dB (and
// anything below) is silence, +20 dB is ten times the amplitude. Values are clamped to -80..20.
class AudioMixer {
 public:
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;
  // The amplitude factor of a level: 10^(dB/20), exactly 0 at kMinDb or below.
  static float DbToGain(float db);

  virtual ~AudioMixer() = default;
  // False when the mixer exposes no parameter of that name.
  virtual bool SetFloat(const std::string& parameter, float db) = 0;
  virtual bool GetFloat(const std::string& parameter, float& db) const = 0;
  // Groups whose name contains `subPath` (all for an empty one), in the mixer's order.
  virtual std::vector<std::shared_ptr<const AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const = 0;
};

// What a source did, for listeners of the audio system (a trace, a debug console).
enum class AudioAction { Play, Pause, Stop, Seek, End };
const char* AudioActionName(AudioAction action);  // "play", "pause", "stop", "seek", "end"

class AudioSource;
struct AudioSourceEvent {
  const AudioSource* source;
  std::string clip;  // the clip's name; empty without a clip
  AudioAction action;
  double position;  // seconds
  double length;    // seconds; 0 without a clip
};

// The ear of the world: the one component that mixes every playing source into the audio
// output, each frame. Hosts and tests put it on an object that survives scene loads; without
// one nothing is heard and playing sources keep their position.
class AudioListener : public Component {
 public:
  virtual AudioMixer& mixer() = 0;
  // Used by the sources: a source joins before its first play and leaves when destroyed.
  virtual void Register(AudioSource* source) = 0;
  virtual void Unregister(AudioSource* source) = 0;
  virtual void Report(const AudioSourceEvent& event) = 0;

  // The active listener of the loaded scenes, or null.
  static AudioListener* Find();
};

// The mixer of the active listener; null when the host runs without sound.
AudioMixer* FindAudioMixer();

// Plays one clip at a time. Stopped, playing or paused; `time` is the position in seconds.
// A clip played to its end stops with `time` == the clip's length and reports End once; a
// looping source wraps to the start instead. Disabling the component stops it.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return _clip; }
  // Stops the source and puts it at the start of the new clip.
  void set_clip(std::shared_ptr<AudioClip> clip);

  double time() const;
  // Seeks; clamped to 0..length. Seeking to the length ends a playing source on the next frame.
  void set_time(double seconds);
  int64_t timeSamples() const;  // in the clip's own samples

  bool isPlaying() const { return _state == State::Playing; }
  bool isPaused() const { return _state == State::Paused; }
  // True from the moment a clip played to its end until the next play, stop, seek or clip.
  bool hasEnded() const { return _ended; }

  // From the position it has, or from the start after a stop or an end; continues a paused source.
  void Play();
  void Pause();
  void UnPause();
  void Stop();

  float volume() const { return _volume; }
  void set_volume(float v);  // clamped to 0..1
  bool mute() const { return _mute; }
  void set_mute(bool m) { _mute = m; }
  bool loop() const { return _loop; }
  void set_loop(bool l) { _loop = l; }
  const std::shared_ptr<const AudioMixerGroup>& outputAudioMixerGroup() const { return _group; }
  void set_outputAudioMixerGroup(std::shared_ptr<const AudioMixerGroup> group) { _group = std::move(group); }

  void OnDisable() override;
  void OnDestroy() override;

  // What a listener is told of this source now.
  AudioSourceEvent Describe(AudioAction action) const;

  // --- used by the mixer ---
  // Positions are 32.32 fixed-point counts of the clip's samples. The mixer keeps the place
  // where the source last started or was seeked (`anchor`) and the output frames mixed since,
  // so that the position follows the output clock without drift at any pair of rates.
  struct MixCursor {
    uint64_t anchor = 0;
    uint64_t elapsedFrames = 0;
  };
  MixCursor& mixCursor() { return _cursor; }
  uint64_t mixPosition() const { return _position; }
  void SetMixPosition(uint64_t position) { _position = position; }
  // A non-looping clip ran out: the source stops with its position resting at the end.
  void MarkEnded();

 private:
  enum class State { Stopped, Playing, Paused };
  void Notify(AudioAction action);
  void PlaceAt(uint64_t position);
  void Attach();  // joins the active listener, if any, before playing

  std::shared_ptr<AudioClip> _clip;
  std::shared_ptr<const AudioMixerGroup> _group;
  State _state = State::Stopped;
  bool _ended = false;
  bool _mute = false;
  bool _loop = false;
  float _volume = 1.0f;
  uint64_t _position = 0;
  MixCursor _cursor;
  Handle<AudioListener> _listener;
};

// An audio request: the engine's web request whose answer is decoded into a clip.
enum class AudioType { MPEG };

class AudioClipRequest {
 public:
  // A URL of the content storage or a cached file ("file://...").
  static AudioClipRequest GetAudioClip(std::string url, AudioType type);

  WebRequest& request() { return _request; }
  const WebRequest& request() const { return _request; }
  WebRequestAsyncOperation SendWebRequest() { return _request.SendWebRequest(); }
  bool isDone() const { return _request.isDone(); }
  float downloadProgress() const { return _request.downloadProgress(); }

  // True for a finished transfer with a success status (2xx, or a file read).
  bool succeeded() const;
  // The decoded clip, named after the URL's file name without extension. Null while running,
  // after a failed transfer, for an error status (whatever its body) and for a body that does
  // not decode. Decoded once, on the first call.
  std::shared_ptr<AudioClip> GetContent();
  // The raw body; empty unless succeeded().
  std::span<const uint8_t> data() const;

 private:
  AudioClipRequest(WebRequest request, AudioType type) : _request(std::move(request)), _type(type) {}
  WebRequest _request;
  AudioType _type;
  bool _decoded = false;
  std::shared_ptr<AudioClip> _clip;
};

}  // namespace engine
