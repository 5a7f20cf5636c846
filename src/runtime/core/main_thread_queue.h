#pragma once
// The locked queue behind engine::MainThread::Post. Process-wide, so a worker thread
// never touches a world that may be gone; the current world drains it each frame.
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace runtime {

class MainThreadQueue {
 public:
  static MainThreadQueue& Instance();
  void Post(std::function<void()> action);
  // Runs every queued action, including those queued while draining; an error is logged
  // and the next action runs.
  void Drain();
  void BindToCurrentThread();
  bool IsMainThread() const;
  size_t size() const;

 private:
  mutable std::mutex _mutex;
  std::deque<std::function<void()>> _queue;
  std::thread::id _main;
};

}  // namespace runtime
