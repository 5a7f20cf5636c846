#pragma once
// Coroutine tasks that always resume on the main thread, inside the frame loop.
//
//   Task<int> Load() { co_await NextFrame(); co_return 42; }
//   Task<void> Run() { int v = co_await Load(); ... }
//
// Tasks are lazy: a task runs when it is awaited, started with Start(), or handed
// to Forget() / Component::StartCoroutine(). A chain of awaiting tasks shares one
// context; stopping the context (its component was disabled or destroyed) destroys
// the whole chain without resuming it.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/task_detail.h"

namespace engine {

// Raised inside a task whose cancellation token was cancelled during an awaited delay.
class OperationCanceledException : public std::runtime_error {
 public:
  OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

template <class T = void>
class [[nodiscard]] Task;

namespace detail {
template <class T>
struct TaskPromise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  FinalAwaiter<TaskPromise> final_suspend() noexcept { return {}; }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};
template <>
struct TaskPromise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  FinalAwaiter<TaskPromise> final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};
}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : _h(h) {}
  Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool valid() const { return static_cast<bool>(_h); }
  bool IsDone() const { return _h && _h.done(); }
  bool IsFaulted() const { return IsDone() && _h.promise().error; }

  // Runs the task now, until its first suspension; this object keeps owning it.
  Task& Start() {
    if (_h && !_h.promise().context) {
      _h.promise().context = detail::NewContext();
      detail::Resume(_h.promise().context, _h);
    }
    return *this;
  }

  // The result of a finished task; rethrows its error.
  decltype(auto) Result() {
    if (!IsDone()) throw std::logic_error("Task is not finished");
    if (_h.promise().error) std::rethrow_exception(_h.promise().error);
    if constexpr (!std::is_void_v<T>) return (*_h.promise().value);
  }

  // Fire-and-forget: starts now; an error that escapes is logged. `label` names it in the log.
  void Forget(std::string label = {}) && { Launch(nullptr, std::move(label)); }

  // Used by Component::StartCoroutine: the chain stops with its owner.
  detail::ContextRef Launch(Component* owner, std::string label = {}) {
    if (!_h) return {};
    auto h = std::exchange(_h, {});
    auto& p = h.promise();
    p.detached = true;
    const bool started = static_cast<bool>(p.context);
    if (!started) p.context = detail::NewContext();
    p.context->owner = owner;
    p.context->label = std::move(label);
    detail::ContextRef ctx = p.context;
    detail::Detach(ctx, h, nullptr);
    if (!started) detail::Resume(ctx, h);
    return ctx;
  }

  // Awaiting a task runs it in the awaiting chain.
  auto operator co_await() && noexcept { return Awaiter{_h}; }
  auto operator co_await() & noexcept { return Awaiter{_h}; }

 private:
  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      h.promise().continuation = parent;
      if (h.promise().context) return std::noop_coroutine();  // already started elsewhere
      h.promise().context = parent.promise().context;
      return h;
    }
    decltype(auto) await_resume() {
      if (!h) throw std::logic_error("awaiting an empty Task");
      if (h.promise().error) std::rethrow_exception(h.promise().error);
      if constexpr (!std::is_void_v<T>) return std::move(*h.promise().value);
    }
  };

  void Reset() {
    if (!_h) return;
    // A task dropped while it waits: its chain must never be resumed again.
    if (!_h.done() && _h.promise().context) _h.promise().context->Stop();
    _h.destroy();
    _h = {};
  }

  Handle _h;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    ScheduleNextFrame(ContextOf(h), h);
  }
  void await_resume() const noexcept {}
};

struct ScheduledAwaiter {
  Wait wait;
  bool ready = false;
  bool await_ready() const noexcept { return ready; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Schedule(ContextOf(h), h, std::move(wait));
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Cancellation: a source cancels every token taken from it.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const { return _state && _state->load(); }
  bool CanBeCanceled() const { return static_cast<bool>(_state); }
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
  }
  static CancellationToken None() { return {}; }

 private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<std::atomic<bool>> s) : _state(std::move(s)) {}
  std::shared_ptr<std::atomic<bool>> _state;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : _state(std::make_shared<std::atomic<bool>>(false)) {}
  // Safe from any thread.
  void Cancel() { _state->store(true); }
  bool IsCancellationRequested() const { return _state->load(); }
  CancellationToken Token() const { return CancellationToken(_state); }

 private:
  std::shared_ptr<std::atomic<bool>> _state;
};

// Awaitables. Each resumes in the frame loop on the main thread.
inline detail::NextFrameAwaiter NextFrame() { return {}; }        // after the next frame's Update
detail::ScheduledAwaiter EndOfFrame();                            // at the end of the current frame
detail::ScheduledAwaiter WaitForSeconds(double seconds);          // scaled time
detail::ScheduledAwaiter WaitForSecondsRealtime(double seconds);  // real time
detail::ScheduledAwaiter WaitUntil(std::function<bool()> condition);
detail::ScheduledAwaiter WaitWhile(std::function<bool()> condition);

// A real-time delay that ends early with OperationCanceledException when the token is cancelled.
Task<void> Delay(int milliseconds, CancellationToken token = {});

// Anything with isDone() can be awaited; it is checked once per frame.
template <class Op>
concept PolledOperation = requires(const Op& op) {
  { op.isDone() } -> std::convertible_to<bool>;
};

template <PolledOperation Op>
detail::ScheduledAwaiter WaitFor(const Op& op) {
  detail::ScheduledAwaiter a;
  a.ready = op.isDone();
  a.wait.kind = detail::WaitKind::Condition;
  a.wait.condition = [&op] { return op.isDone(); };
  return a;
}

}  // namespace engine
