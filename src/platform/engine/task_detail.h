#pragma once
// Internals of engine::Task: the context a chain of tasks shares, the promise base, and the
// frame loop's scheduler entry points. They are declared here, not hidden in the runtime,
// because `co_await NextFrame()` is the hottest wait and appends to the scheduler's queue
// inline. Application code uses platform/engine/task.h and never names anything in here.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;

namespace detail {

// Shared by a chain of tasks that await each other. Main thread only, so the
// reference count is not atomic.
class TaskContext {
 public:
  void AddRef() { ++_refs; }
  void Release() {
    if (--_refs == 0) delete this;
  }
  // Resumes a coroutine of this chain unless it was stopped; destroys a detached root
  // that finished or was stopped meanwhile.
  void ResumeHeld(std::coroutine_handle<> h) {
    if (_stopped) return;
    ++_running;
    h.resume();
    --_running;
    if (_ownsRoot && (_stopped || _root.done())) FinishRoot();
  }

  bool stopped() const { return _stopped; }
  // Marks the chain stopped; its root frame is destroyed as soon as it is not running.
  void Stop();

  // The routine's owner; a chain with an owner stops when the owner is disabled or destroyed.
  Component* owner = nullptr;
  std::string label;

 private:
  friend struct ContextAccess;
  void FinishRoot();
  int _refs = 0;
  int _running = 0;
  bool _stopped = false;
  std::coroutine_handle<> _root;  // owned when the chain is detached
  bool _ownsRoot = false;
  std::function<void()> _onDone;
};

class ContextRef {
 public:
  ContextRef() = default;
  explicit ContextRef(TaskContext* c) : _c(c) {
    if (_c) _c->AddRef();
  }
  ContextRef(const ContextRef& o) : ContextRef(o._c) {}
  ContextRef(ContextRef&& o) noexcept : _c(std::exchange(o._c, nullptr)) {}
  ContextRef& operator=(ContextRef o) noexcept {
    std::swap(_c, o._c);
    return *this;
  }
  ~ContextRef() {
    if (_c) _c->Release();
  }
  TaskContext* get() const { return _c; }
  TaskContext* operator->() const { return _c; }
  explicit operator bool() const { return _c != nullptr; }

 private:
  TaskContext* _c = nullptr;
};

ContextRef NewContext();

// Resumes a suspended coroutine of a chain unless the chain was stopped; the
// one way every awaitable resumes, so stopping is honoured everywhere.
void Resume(const ContextRef& context, std::coroutine_handle<> handle);

// Takes ownership of a root frame: it is destroyed when done or stopped.
void Detach(const ContextRef& context, std::coroutine_handle<> root, std::function<void()> onDone);

// Logs an error that escaped a detached task.
void LogUnhandled(const ContextRef& context, std::exception_ptr error);

struct PromiseBase {
  std::coroutine_handle<> continuation;
  ContextRef context;
  std::exception_ptr error;
  bool detached = false;

  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class P>
struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.detached) {
      if (p.error) LogUnhandled(p.context, p.error);
    }
    return std::noop_coroutine();
  }
  void await_resume() noexcept {}
};

// Registers a suspended coroutine with the frame loop's scheduler.
enum class WaitKind { NextFrame, EndOfFrame, ScaledTime, RealTime, Condition };
struct Wait {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0;                 // for the two time kinds
  std::function<bool()> condition;  // for Condition: resume when true
};
void Schedule(const ContextRef& context, std::coroutine_handle<> handle, Wait wait);
struct ScheduledEntry {
  ContextRef ctx;
  std::coroutine_handle<> handle;
};
// The current world's next-frame queue (null while there is no world). `co_await
// NextFrame()` is the hottest wait, so it appends here directly.
extern std::vector<ScheduledEntry>* g_nextFrameQueue;
// The entry being resumed by the scheduler, its handle cleared: a chain that waits for the
// next frame again puts its handle back instead of queueing a new entry.
extern ScheduledEntry* g_resumingEntry;
[[noreturn]] void ThrowNoWorld();
[[gnu::always_inline]] inline void ScheduleNextFrame(const ContextRef& context, std::coroutine_handle<> handle) {
  auto* queue = g_nextFrameQueue;
  if (!queue) [[unlikely]]
    ThrowNoWorld();
  if (ScheduledEntry* current = g_resumingEntry; current && current->ctx.get() == context.get()) {
    current->handle = handle;
    g_resumingEntry = nullptr;
  } else {
    queue->push_back({context, handle});
  }
}

// The context of the coroutine behind a handle whose promise derives from PromiseBase.
template <class P>
const ContextRef& ContextOf(std::coroutine_handle<P> h) {
  return h.promise().context;
}

}  // namespace detail

}  // namespace engine
