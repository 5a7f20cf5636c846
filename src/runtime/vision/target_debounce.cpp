/*
 * Counts consecutive frames that contradict the tracked state and flips the state once the limit
 * is reached.
 */
#include "runtime/vision/target_debounce.h"

#include <algorithm>

namespace runtime::vision {

TargetDebounce::TargetDebounce(int framesToFind, int framesToLose)
    : _framesToFind(std::max(1, framesToFind)), _framesToLose(std::max(1, framesToLose)) {}

TargetDebounce::Change TargetDebounce::Observe(bool seen) {
  if (seen == _tracked) {
    _run = 0;
    return Change::None;
  }
  // With framesToFind at 2, seen, unseen, seen reports nothing: the unseen frame cleared the run.
  if (++_run < (_tracked ? _framesToLose : _framesToFind)) return Change::None;
  _run = 0;
  _tracked = seen;
  return seen ? Change::Found : Change::Lost;
}

}  // namespace runtime::vision
