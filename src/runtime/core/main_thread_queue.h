#pragma once
// The locked queue behind engine::MainThread::Post, one per engine. Other threads reach it
// only through Post, which takes a process-wide lock against the engine ending meanwhile:
// an action posted when no engine runs is dropped, never run by a later one.
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace runtime {

class MainThreadQueue {
 public:
  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // The current engine's queue; main thread only.
  static MainThreadQueue& Instance();
  // Posts to the current engine's queue from any thread.
  static void PostToCurrent(std::function<void()> action);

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
