#pragma once
// What runs before a notification's popup.
#include <functional>

#include "platform/json.h"

namespace TesmarGroup::Notifications {

class NotificationTask {
 public:
  virtual ~NotificationTask() = default;
  virtual void Run(std::function<void()> callback) = 0;
};

class InstanceTask : public NotificationTask {
 public:
  void Run(std::function<void()> callback) override { callback(); }
};

// Calls back after `Delay` seconds of real time, in the frame loop; at once for 0 or less.
class DelayedTask : public NotificationTask {
 public:
  float Delay = 0;
  void Run(std::function<void()> callback) override;
};

constexpr auto JsonMembers(json::For<InstanceTask>) { return std::tuple{}; }
constexpr auto JsonMembers(json::For<DelayedTask>) { return std::tuple{json::Member("Delay", &DelayedTask::Delay)}; }

}  // namespace TesmarGroup::Notifications
