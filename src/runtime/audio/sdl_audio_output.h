#pragma once
// The desktop's sound device through SDL2. Mixing stays in the frame loop: each frame tops a
// preallocated ring up to a fixed lead, and the device's one callback only copies from the
// ring (silence where it runs dry), so the callback never locks, waits or allocates. Sources
// then advance by what the device consumes. Works with SDL_AUDIODRIVER=dummy where there is
// no sound hardware.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/audio/audio_output.h"
#include "runtime/audio/frame_ring.h"

namespace runtime {

struct SdlAudioOptions {
  int sampleRate = 44100;
  int deviceFrames = 512;  // frames per callback
  int leadFrames = 4096;   // kept mixed ahead of the device (~93 ms at 44.1 kHz)
  int ringFrames = 16384;  // room for a slow frame
};

class SdlAudioOutput final : public IAudioOutput {
 public:
  // Opens the default device, paused; null with `error` when there is none.
  static std::unique_ptr<SdlAudioOutput> Open(const SdlAudioOptions& options, std::string& error);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Lets the device run (it starts paused so that nothing drains before the first mix).
  void Start();

  int sampleRate() const override { return _rate; }
  int64_t FramesDue(double deltaSeconds) override;
  void Write(std::span<const float> frames) override;

  // The device callback: copies from the ring into `stream` (`bytes` long, stereo float).
  static void Callback(void* self, Uint8* stream, int bytes);

  uint64_t callbacks() const { return _callbacks.load(std::memory_order_relaxed); }
  uint64_t silentFrames() const { return _silentFrames.load(std::memory_order_relaxed); }
  size_t queuedFrames() const { return _ring.size(); }

 private:
  SdlAudioOutput(const SdlAudioOptions& options);
  SDL_AudioDeviceID _device = 0;
  int _rate;
  size_t _lead;
  FrameRing _ring;
  std::atomic<uint64_t> _callbacks{0};
  std::atomic<uint64_t> _silentFrames{0};
};

}  // namespace runtime
