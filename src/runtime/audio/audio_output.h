#pragma once
// Where the mixed sound goes: interleaved stereo float frames at the output's rate. Each
// frame the audio system asks how many frames are due and writes exactly that many.
#include <cstdint>
#include <span>

namespace runtime {

class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  virtual int sampleRate() const = 0;
  // Frames to mix now, given the frame's unscaled duration in seconds.
  virtual int64_t FramesDue(double deltaSeconds) = 0;
  // `frames` holds 2 values per frame (left, right), -1..1.
  virtual void Write(std::span<const float> frames) = 0;
};

}  // namespace runtime
