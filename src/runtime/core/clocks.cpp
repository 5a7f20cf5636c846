/*
 * Paces frames against the steady clock, or counts them as fixed steps that can borrow that
 * pacing.
 */
#include "runtime/core/clocks.h"

#include <thread>

namespace runtime {

RealClock::RealClock(double fps)
    : _start(Clock::now()),
      _frame(fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                     : Clock::duration::zero()) {
  _nextFrame = _start;
}

double RealClock::Now() { return std::chrono::duration<double>(Clock::now() - _start).count(); }

void RealClock::WaitNextFrame() {
  if (_frame == Clock::duration::zero()) return;
  // Steps from the last deadline and not from now, so small oversleeps do not add up.
  _nextFrame += _frame;
  auto now = Clock::now();
  if (_nextFrame < now - _frame) _nextFrame = now;  // fell behind: do not try to catch up
  std::this_thread::sleep_until(_nextFrame);
}

// _fps is declared before _pace, so it is already set, and above zero, when _pace is built from
// it.
FixedStepClock::FixedStepClock(double fps, bool paced)
    : _fps(fps > 0 ? fps : 60.0), _pace(paced ? _fps : 0.0), _paced(paced) {}

void FixedStepClock::WaitNextFrame() {
  if (_paced) _pace.WaitNextFrame();
  ++_frames;
}

}  // namespace runtime
