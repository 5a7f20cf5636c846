#pragma once
// The main-thread dispatcher: other threads add actions to Tasks; every frame the queue is
// run oldest first. Create the instance on the main thread before other threads post.
#include <functional>

#include "TesmarGroup.Utility/action_queue.h"
#include "TesmarGroup.Utility/singleton.h"

namespace TesmarGroup::Utility {

// The dispatcher's event: adding queues an action, removing does nothing.
class TaskEvent {
 public:
  explicit TaskEvent(ActionQueue& queue) : _queue(queue) {}
  TaskEvent& operator+=(std::function<void()> action) {
    _queue.Enqueue(std::move(action));
    return *this;
  }
  TaskEvent& operator-=(const std::function<void()>&) { return *this; }

 private:
  ActionQueue& _queue;
};

}  // namespace TesmarGroup::Utility

class EngineTaskManager : public TesmarGroup::Singleton<EngineTaskManager> {
 private:
  TesmarGroup::Utility::ActionQueue _tasks;  // before Tasks, which refers to it

 public:
  TesmarGroup::Utility::TaskEvent Tasks{_tasks};
  size_t pendingCount() const { return _tasks.size(); }
  // Logs the whole error of a failing action.
  void Update() override;
};

namespace TesmarGroup::Utiles {

class EngineTaskManager : public Singleton<EngineTaskManager> {
 private:
  TesmarGroup::Utility::ActionQueue _tasks;  // before Tasks, which refers to it

 public:
  TesmarGroup::Utility::TaskEvent Tasks{_tasks};
  size_t pendingCount() const { return _tasks.size(); }
  // Logs the message of a failing action.
  void Update() override;
};

}  // namespace TesmarGroup::Utiles
