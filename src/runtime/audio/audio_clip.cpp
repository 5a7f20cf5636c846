/*
 * Wraps interleaved 16-bit PCM as a clip, reads it out as floats and turns decibels into linear
 * gain. Create checks the shape before the constructor divides by the channel count. A sample here
 * is one value per channel, so GetData scales its offset by the channels to index the PCM.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> pcm)
    : _name(std::move(name)),
      _channels(channels),
      _frequency(frequency),
      _samples(static_cast<int64_t>(pcm.size()) / channels),
      _pcm(std::move(pcm)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<int16_t> pcm) {
  // The channel check must come first, or the remainder could divide by zero. Empty PCM passes and
  // makes a clip of 0 samples.
  if (channels <= 0 || frequency <= 0 || pcm.size() % static_cast<size_t>(channels) != 0) return nullptr;
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, frequency, std::move(pcm)));
}

size_t AudioClip::GetData(std::span<float> out, int64_t offsetSamples) const {
  if (offsetSamples < 0 || offsetSamples >= _samples) return 0;
  const size_t from = static_cast<size_t>(offsetSamples) * static_cast<size_t>(_channels);
  // Counts values, not frames: a stereo read at offset 10 starts at value 20.
  const size_t n = std::min(out.size(), _pcm.size() - from);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(_pcm[from + i]) * (1.0f / 32768.0f);
  return n;
}

float AudioMixer::DbToGain(float db) {
  if (db <= kMinDb) return 0.0f;
  return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

const char* AudioActionName(AudioAction action) {
  switch (action) {
    case AudioAction::Play: return "play";
    case AudioAction::Pause: return "pause";
    case AudioAction::Stop: return "stop";
    case AudioAction::Seek: return "seek";
    case AudioAction::End: return "end";
  }
  return "";
}

}  // namespace engine
