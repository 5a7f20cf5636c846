#pragma once
// A microphone: mono 16-bit PCM captured at the rate it was started with, collected by
// whoever reads it. `HeadlessMicrophone` is the one without a device: a quiet steady tone,
// exactly as many samples as the engine's real time has run since the start.
#include <cstdint>
#include <vector>

namespace runtime {

class IMicrophone {
 public:
  virtual ~IMicrophone() = default;
  virtual bool Start(int sampleRate) = 0;
  virtual void Stop() = 0;
  virtual bool isCapturing() const = 0;
  virtual int sampleRate() const = 0;
  // Appends the samples captured since the last call (or the start).
  virtual void ReadCaptured(std::vector<int16_t>& out) = 0;
};

class HeadlessMicrophone final : public IMicrophone {
 public:
  explicit HeadlessMicrophone(double toneHz = 440.0) : _toneHz(toneHz) {}
  bool Start(int sampleRate) override;
  void Stop() override { _rate = 0; }
  bool isCapturing() const override { return _rate > 0; }
  int sampleRate() const override { return _rate; }
  void ReadCaptured(std::vector<int16_t>& out) override;

 private:
  double _toneHz;
  int _rate = 0;
  double _startedAt = 0;
  int64_t _delivered = 0;
};

}  // namespace runtime
