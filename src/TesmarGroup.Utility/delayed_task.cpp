#include "TesmarGroup.Utility/delayed_task.h"

#include "platform/engine/task.h"

namespace TesmarGroup::Utility {

namespace {
engine::Task<void> Timer(engine::Handle<DelayedTask> owner, float delay) {
  co_await engine::WaitForSeconds(delay);
  if (owner) owner->task.Invoke();
}
}  // namespace

void DelayedTask::StartTask(float delay) {
  _timer = StartCoroutine(Timer(engine::Handle<DelayedTask>(this), delay), "DelayedTask");
}

void DelayedTask::ResetTask() { StopCoroutine(_timer); }

}  // namespace TesmarGroup::Utility
