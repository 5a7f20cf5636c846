/*
 * Feeds the SDL device from a ring that the frame loop fills. The caller asks how many frames are
 * missing from the lead and writes them, while the device's callback takes them out on SDL's audio
 * thread. The two sides share the ring and two counters.
 */
#include "runtime/audio/sdl_audio_output.h"

#include <algorithm>
#include <cstring>

namespace runtime {

// The ring holds at least twice the requested lead: a lead of 10000 raises the default 16384 to
// 20000.
SdlAudioOutput::SdlAudioOutput(const SdlAudioOptions& options)
    : _rate(options.sampleRate),
      _lead(static_cast<size_t>(std::max(options.leadFrames, options.deviceFrames))),
      _ring(static_cast<size_t>(std::max(options.ringFrames, 2 * options.leadFrames))) {}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(const SdlAudioOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(options));
  SDL_AudioSpec want{};
  want.freq = options.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(options.deviceFrames);
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = out.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
  out->_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  // The destructor skips SDL when no device was opened, so the subsystem is released here.
  if (out->_device == 0) {
    error = std::string("SDL audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (_device != 0) {
    SDL_CloseAudioDevice(_device);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioOutput::Start() {
  if (_device != 0) SDL_PauseAudioDevice(_device, 0);
}

// Ignores the elapsed time and goes by the ring: with 3000 of 4096 queued, 1096 are due.
int64_t SdlAudioOutput::FramesDue(double) {
  const size_t queued = _ring.size();
  return queued >= _lead ? 0 : static_cast<int64_t>(_lead - queued);
}

void SdlAudioOutput::Write(std::span<const float> frames) { _ring.Push(frames.data(), frames.size() / 2); }

void SdlAudioOutput::Callback(void* self, Uint8* stream, int bytes) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  // A frame is two floats, 8 bytes, so 4096 bytes ask for 512 frames.
  const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  auto* values = reinterpret_cast<float*>(stream);
  const size_t got = out->_ring.Pop(values, frames);
  // SDL2 leaves the buffer uninitialised, so what the ring lacks must be zeroed.
  if (got < frames) {
    std::memset(values + 2 * got, 0, (frames - got) * 2 * sizeof(float));
    out->_silentFrames.fetch_add(frames - got, std::memory_order_relaxed);
  }
  out->_callbacks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace runtime
