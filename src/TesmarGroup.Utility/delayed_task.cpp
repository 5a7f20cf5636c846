/*
 * Waits in a coroutine and then raises the component's event. The registration below exposes the
 * StartTask overload without an argument, which takes its delay from defaultDelay.
 */
#include "TesmarGroup.Utility/delayed_task.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/task.h"

namespace TesmarGroup::Utility {

namespace {
engine::Task<void> Timer(engine::Handle<DelayedTask> owner, float delay) {
  co_await engine::WaitForSeconds(delay);
  // The component may be destroyed during the wait, so the handle is tested before use.
  if (owner) owner->task.Invoke();
}
}  // namespace

void DelayedTask::StartTask(float delay) {
  // Overwrites the previous coroutine handle, so ResetTask can reach only the newest timer.
  _timer = StartCoroutine(Timer(engine::Handle<DelayedTask>(this), delay), "DelayedTask");
}

void DelayedTask::ResetTask() { StopCoroutine(_timer); }

}  // namespace TesmarGroup::Utility

namespace {

using TesmarGroup::Utility::DelayedTask;
const engine::ComponentType& kDelayedTask =
    engine::RegisterComponent<DelayedTask>("TesmarGroup.Utility.DelayedTask")
        .Field("defaultDelay", &DelayedTask::defaultDelay)
        .Field("task", &DelayedTask::task)
        .Operation("StartTask", static_cast<void (DelayedTask::*)()>(&DelayedTask::StartTask))
        .Operation("ResetTask", &DelayedTask::ResetTask);

}  // namespace
