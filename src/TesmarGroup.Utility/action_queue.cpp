/*
 * Queues actions under a lock and runs them in order, and turns caught exceptions into text.
 */
#include "TesmarGroup.Utility/action_queue.h"

#include <string>
#include <typeinfo>

#include "TesmarGroup.Utility/type_name.h"

namespace TesmarGroup::Utility {

void ActionQueue::Enqueue(std::function<void()> action) {
  // Calling an empty std::function would throw, so it is never queued.
  if (!action) return;
  std::lock_guard<std::mutex> guard(_lock);
  _tasks.push_back(std::move(action));
}

void ActionQueue::Drain(const std::function<void(std::exception_ptr)>& onError) {
  for (;;) {
    std::function<void()> action;
    {
      // The lock is released before the action runs, so an action may call Enqueue without
      // deadlock.
      std::lock_guard<std::mutex> guard(_lock);
      if (_tasks.empty()) return;
      action = std::move(_tasks.front());
      _tasks.pop_front();
    }
    try {
      action();
    } catch (...) { onError(std::current_exception()); }
  }
}

size_t ActionQueue::size() const {
  std::lock_guard<std::mutex> guard(_lock);
  return _tasks.size();
}

// The pointer must not be null, as std::rethrow_exception requires. The type name is that of the
// object actually thrown.
std::string DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) { return Demangle(typeid(e).name()) + ": " + e.what(); } catch (...) {
  }
  return "unknown error";
}

std::string ErrorMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) { return e.what(); } catch (...) {
  }
  return "unknown error";
}

}  // namespace TesmarGroup::Utility
