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
  // Without `keepSamples` it only consumes the clock: a long run that writes no WAV file does not
  // grow by 176 kB a second.
  explicit HeadlessAudioOutput(int sampleRate = 44100, bool keepSamples = true)
      : _rate(sampleRate), _keep(keepSamples) {}

  int sampleRate() const override { return _rate; }
  int64_t FramesDue(double deltaSeconds) override;
  void Write(std::span<const float> frames) override;

  // Everything written so far, interleaved left and right (nothing when not kept).
  const std::vector<int16_t>& samples() const { return _samples; }
  int64_t frames() const { return _frames; }
  // Writes what was mixed as a 16-bit stereo WAV file (through a temporary file and a rename).
  // False with `error` set when it cannot.
  bool WriteWav(const std::filesystem::path& path, std::string& error) const;

 private:
  int _rate;
  bool _keep;
  int64_t _frames = 0;
  double _owed = 0;  // frames of time not consumed yet, below one
  std::vector<int16_t> _samples;
};

}  // namespace runtime
