#pragma once
// A lock with one slot for tasks of the main thread: waiters get the slot in arrival order.
#include <deque>
#include <memory>

#include "platform/engine/task.h"

class OneSlotLock {
 public:
  engine::Task<void> WaitAsync();
  void Release();
  bool taken() const { return _taken; }

 private:
  struct Ticket {
    bool granted = false;
    bool abandoned = false;  // the waiting task was destroyed first
  };
  bool _taken = false;
  std::deque<std::shared_ptr<Ticket>> _waiters;
};
