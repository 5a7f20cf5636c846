/*
 * Carries work from other threads to whichever thread drains the queue. A post holds the publish
 * lock shared while it appends under the queue's own mutex; Drain then takes the actions out in
 * posting order and runs them on its caller's thread. The constructor and destructor take the
 * publish lock exclusively, so a queue cannot go away in the middle of a PostToCurrent call.
 */
#include "runtime/core/main_thread_queue.h"

#include <shared_mutex>

#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/process_state.h"

namespace runtime {

namespace {
std::shared_mutex g_publishMutex;
MainThreadQueue* g_published = nullptr;  // the queue that other threads post to
}  // namespace

MainThreadQueue::MainThreadQueue() {
  std::unique_lock lock(g_publishMutex);
  // A queue made while no engine runs stays unpublished, and PostToCurrent does not reach it.
  if (engine::ProcessState::EngineRunning()) g_published = this;
}

MainThreadQueue::~MainThreadQueue() {
  std::unique_lock lock(g_publishMutex);
  if (g_published == this) g_published = nullptr;
}

MainThreadQueue& MainThreadQueue::Instance() { return engine::ProcessState::Of<MainThreadQueue>(); }

void MainThreadQueue::PostToCurrent(std::function<void()> action) {
  std::shared_lock lock(g_publishMutex);
  if (g_published) g_published->Post(std::move(action));
}

void MainThreadQueue::Post(std::function<void()> action) {
  std::lock_guard lock(_mutex);
  _queue.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
  for (;;) {
    std::function<void()> action;
    {
      // The lock covers just the removal: the mutex is not recursive, so an action that posts
      // again while it was held would deadlock.
      std::lock_guard lock(_mutex);
      if (_queue.empty()) return;
      action = std::move(_queue.front());
      _queue.pop_front();
    }
    try {
      if (action) action();
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("posted action failed: ") + e.what());
    } catch (...) { engine::Debug::LogError("posted action failed"); }
  }
}

void MainThreadQueue::BindToCurrentThread() {
  std::lock_guard lock(_mutex);
  _main = std::this_thread::get_id();
}

bool MainThreadQueue::IsMainThread() const {
  std::lock_guard lock(_mutex);
  return _main == std::this_thread::get_id();
}

size_t MainThreadQueue::size() const {
  std::lock_guard lock(_mutex);
  return _queue.size();
}

}  // namespace runtime

namespace engine {
void MainThread::Post(std::function<void()> action) { runtime::MainThreadQueue::PostToCurrent(std::move(action)); }
bool MainThread::IsMainThread() { return runtime::MainThreadQueue::Instance().IsMainThread(); }
}  // namespace engine
