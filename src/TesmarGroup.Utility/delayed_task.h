#pragma once
// Raises `task` after a delay in scaled frame time. Starting again does not stop a
// running timer; ResetTask stops only the latest one.
#include "platform/engine/component.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Utility {

class DelayedTask : public engine::Component {
 public:
  float defaultDelay = 1;
  engine::UnityEvent<> task;

  void StartTask() { StartTask(defaultDelay); }
  void StartTask(float delay);
  void ResetTask();

 private:
  engine::Coroutine _timer;
};

}  // namespace TesmarGroup::Utility
