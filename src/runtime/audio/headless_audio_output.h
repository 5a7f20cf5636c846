#pragma once
// The output of hosts without a sound device and of tests: it consumes the frame clock's time
// exactly (N frames of dt take N * dt * rate frames, the fractions carried so nothing drifts)
// and keeps what it was given as 16-bit stereo, for reading or writing to a WAV file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/audio/audio_output.h"

namespace runtime {

class HeadlessAudioOutput final : public IAudioOutput {
 public:
  explicit HeadlessAudioOutput(int sampleRate = 44100) : _rate(sampleRate) {}

  int sampleRate() const override { return _rate; }
  int64_t FramesDue(double deltaSeconds) override;
  void Write(std::span<const float> frames) override;

  // Everything written so far, interleaved left and right.
  const std::vector<int16_t>& samples() const { return _samples; }
  int64_t frames() const { return static_cast<int64_t>(_samples.size() / 2); }
  // Writes what was mixed as a 16-bit stereo WAV file (through a temporary file and a rename).
  // False with `error` set when it cannot.
  bool WriteWav(const std::filesystem::path& path, std::string& error) const;

 private:
  int _rate;
  double _owed = 0;  // frames of time not consumed yet, below one
  std::vector<int16_t> _samples;
};

}  // namespace runtime
