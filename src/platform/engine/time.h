#pragma once
// Frame time as the engine reports it, and the clocks behind the frame loop.
#include <cstdint>

namespace engine {

class Time {
 public:
  static int64_t frameCount();
  static double deltaTime();  // scaled seconds of the current frame
  static double unscaledDeltaTime();
  static double time();  // scaled seconds since start
  static double unscaledTime();
  static double realtimeSinceStartup();  // real seconds since start
  static double timeScale();
  static void SetTimeScale(double scale);
  static constexpr double fixedDeltaTime = 0.02;
};

// The source of real time and of the wait between frames.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual double Now() = 0;  // real seconds, monotonic
  // Waits until the next frame is due (a real clock sleeps; a manual clock advances).
  virtual void WaitNextFrame() = 0;
};

}  // namespace engine
