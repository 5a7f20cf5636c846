#pragma once
// A locked first-in first-out queue of actions, filled from any thread and drained on
// the main thread.
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace TesmarGroup::Utility {

class ActionQueue {
 public:
  void Enqueue(std::function<void()> action);
  // Runs the oldest action until the queue is empty, including actions queued meanwhile;
  // an error goes to `onError` and the next action runs.
  void Drain(const std::function<void(std::exception_ptr)>& onError);
  size_t size() const;

 private:
  mutable std::mutex _lock;
  std::deque<std::function<void()>> _tasks;
};

// "type: message" for a std::exception, "unknown error" for anything else.
std::string DescribeError(std::exception_ptr error);
std::string ErrorMessage(std::exception_ptr error);

}  // namespace TesmarGroup::Utility
