#pragma once
// One step of a job queue: wait `delay` seconds, then raise onJob.
#include "platform/engine/events.h"

namespace TesmarGroup::Utility::Jobs {

class Job {
 public:
  Job() = default;
  explicit Job(float delaySeconds) : delay(delaySeconds) {}

  float delay = 0;
  engine::UnityEvent<> onJob;

  float Delay() const { return delay; }
  void Invoke() { onJob.Invoke(); }
};

// When a queue starts by itself (this namespace's own flags).
enum class TimeToStart : unsigned {
  None = 0,
  Awake = 1,
  Start = 2,
  OnEnable = 4,
  OnDisable = 8,
  OnApplicationFocus = 16,
  OnApplicationUnfocus = 32,
};

constexpr TimeToStart operator|(TimeToStart a, TimeToStart b) {
  return static_cast<TimeToStart>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(TimeToStart value, TimeToStart flag) {
  return (static_cast<unsigned>(value) & static_cast<unsigned>(flag)) != 0;
}

}  // namespace TesmarGroup::Utility::Jobs
