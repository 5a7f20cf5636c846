#include "runtime/audio/headless_audio_output.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/wav_file.h"

namespace runtime {

int64_t HeadlessAudioOutput::FramesDue(double deltaSeconds) {
  if (!(deltaSeconds > 0)) return 0;
  _owed += deltaSeconds * _rate;
  // A whisker of tolerance: 1/60 s is stored in nanoseconds, so 60 frames of it may sum to a hair
  // under one second's frames.
  const double whole = std::floor(_owed + 1e-6);
  _owed -= whole;
  if (_owed < 0) _owed = 0;
  return static_cast<int64_t>(whole);
}

void HeadlessAudioOutput::Write(std::span<const float> frames) {
  _frames += static_cast<int64_t>(frames.size() / 2);
  if (!_keep) return;
  const size_t old = _samples.size();
  _samples.resize(old + frames.size());
  for (size_t i = 0; i < frames.size(); ++i) _samples[old + i] = FloatToPcm16(frames[i]);
}

bool HeadlessAudioOutput::WriteWav(const std::filesystem::path& path, std::string& error) const {
  return WriteWavFile(path, {_rate, 2, _samples}, error);
}

}  // namespace runtime
