#pragma once
// A manual clock for tests (time moves only when a frame is stepped or time is advanced)
// and a real clock that paces frames at a chosen rate for hosts.
#include <chrono>
#include <cstdint>

#include "platform/engine/time.h"

namespace runtime {

class ManualClock final : public engine::IClock {
 public:
  explicit ManualClock(double frameSeconds = 1.0 / 60.0) { SetFrameSeconds(frameSeconds); }
  double Now() override { return static_cast<double>(_nanos) * 1e-9; }
  void WaitNextFrame() override { _nanos += _frameNanos; }
  void SetFrameSeconds(double s) { _frameNanos = static_cast<int64_t>(s * 1e9 + 0.5); }
  double frameSeconds() const { return static_cast<double>(_frameNanos) * 1e-9; }
  // Time passing outside frames (the next frame sees it as one long delta).
  void Advance(double seconds) { _nanos += static_cast<int64_t>(seconds * 1e9 + 0.5); }

 private:
  int64_t _nanos = 0;
  int64_t _frameNanos = 0;
};

class RealClock final : public engine::IClock {
 public:
  // fps <= 0: frames are not paced.
  explicit RealClock(double fps = 60.0);
  double Now() override;
  void WaitNextFrame() override;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point _start;
  Clock::time_point _nextFrame;
  Clock::duration _frame;
};

// Time that moves exactly one frame per frame, so that a seeded run sees the same times on
// every machine; paced, it also waits for each frame in real time (never catching up).
class FixedStepClock final : public engine::IClock {
 public:
  explicit FixedStepClock(double fps = 60.0, bool paced = true);
  double Now() override { return static_cast<double>(_frames) / _fps; }
  void WaitNextFrame() override;
  double frameSeconds() const { return 1.0 / _fps; }

 private:
  double _fps;
  int64_t _frames = 0;
  RealClock _pace;
  bool _paced;
};

}  // namespace runtime
