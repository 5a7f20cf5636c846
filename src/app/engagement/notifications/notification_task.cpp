/*
 * Registers the two task classes by name and implements the delayed one, which hands its callback
 * to a detached coroutine.
 */
#include "app/engagement/notifications/notification_task.h"

#include "app/engagement/notifications/json_convert_helper.h"
#include "platform/engine/task.h"

namespace TesmarGroup::Notifications {

namespace {

// The callback is taken by value because the coroutine outlives the Run call that started it.
engine::Task<void> CallLater(double seconds, std::function<void()> callback) {
  co_await engine::WaitForSecondsRealtime(seconds);
  callback();
}

const bool kRegistered = RegisterNotificationClass<InstanceTask, NotificationTask>("InstanceTask") &&
                         RegisterNotificationClass<DelayedTask, NotificationTask>("DelayedTask");

}  // namespace

void DelayedTask::Run(std::function<void()> callback) {
  // Written as a negation so that a NaN delay also calls back at once.
  if (!(Delay > 0)) {
    callback();
    return;
  }
  CallLater(Delay, std::move(callback)).Forget("notification delay");
}

}  // namespace TesmarGroup::Notifications
