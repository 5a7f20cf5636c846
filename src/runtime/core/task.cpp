/*
 * Resumes coroutine chains and ends them. Schedule hands a waiting coroutine to the current world,
 * which resumes it when its wait is over. A chain's context counts the resumptions now on the call
 * stack, and its root frame is destroyed once that count is zero and the chain has finished or
 * been stopped. The wait functions at the end build awaiters that say which kind of wait is meant
 * and until when.
 */
#include "platform/engine/task.h"

#include <exception>

#include "platform/engine/debug.h"
#include "runtime/core/world.h"

namespace engine::detail {

struct ContextAccess {
  static void DestroyRootIfFinished(TaskContext* c) {
    // While _running is above zero a coroutine of this chain is still executing, and destroying
    // the root would free frames in use. Resume comes back here after the coroutine returns.
    if (!c->_ownsRoot || !c->_root || c->_running > 0) return;
    if (!c->_stopped && !c->_root.done()) return;
    // The context lets go of the root before destroying it: destructors in the frame may lead back
    // here, and the cleared _ownsRoot then ends that second call at once.
    auto root = std::exchange(c->_root, {});
    c->_ownsRoot = false;
    c->_stopped = true;  // finished: nothing of the chain may resume again
    auto onDone = std::move(c->_onDone);
    // This drops the world's reference, which may be the last one besides the caller's keep.
    if (auto* w = World::Current()) w->UntrackRoot(c);
    root.destroy();
    // Runs last, when the frame is gone and the context no longer refers to it.
    if (onDone) onDone();
  }
  static void Enter(TaskContext* c) { ++c->_running; }
  static void Leave(TaskContext* c) { --c->_running; }
  static void SetRoot(TaskContext* c, std::coroutine_handle<> root, std::function<void()> onDone) {
    c->_root = root;
    c->_ownsRoot = true;
    c->_onDone = std::move(onDone);
  }
  static void MarkStopped(TaskContext* c) { c->_stopped = true; }
};

std::vector<ScheduledEntry>* g_nextFrameQueue = nullptr;
ScheduledEntry* g_resumingEntry = nullptr;

void ThrowNoWorld() { throw std::logic_error("no world to resume the task in"); }

void TaskContext::FinishRoot() {
  ContextRef keep(this);
  ContextAccess::DestroyRootIfFinished(this);
}

void TaskContext::Stop() {
  if (_stopped) return;
  ContextRef keep(this);
  ContextAccess::MarkStopped(this);
  ContextAccess::DestroyRootIfFinished(this);
}

ContextRef NewContext() { return ContextRef(new TaskContext()); }

void Resume(const ContextRef& context, std::coroutine_handle<> handle) {
  if (!context) {
    handle.resume();
    return;
  }
  // The handle of a stopped chain may belong to a frame already destroyed, so it must not be
  // touched.
  if (context->stopped()) return;
  ContextRef keep = context;
  ContextAccess::Enter(keep.get());
  handle.resume();
  // With nested resumes of one chain the inner call brings the count from 2 to 1 and destroys
  // nothing; the outermost reaches 0 and cleans up.
  ContextAccess::Leave(keep.get());
  ContextAccess::DestroyRootIfFinished(keep.get());
}

void Detach(const ContextRef& context, std::coroutine_handle<> root, std::function<void()> onDone) {
  ContextAccess::SetRoot(context.get(), root, std::move(onDone));
  if (auto* w = World::Current()) w->TrackRoot(context);
}

void LogUnhandled(const ContextRef& context, std::exception_ptr error) {
  std::string what = "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const OperationCanceledException&) {
    return;  // a cancelled task ended as asked
  } catch (const std::exception& e) { what = e.what(); } catch (...) {
  }
  std::string label = context && !context->label.empty() ? " in " + context->label : std::string();
  Debug::LogError("Unhandled error" + label + ": " + what);
}

void Schedule(const ContextRef& context, std::coroutine_handle<> handle, Wait wait) {
  World* w = World::Current();
  if (!w) throw std::logic_error("no world to resume the task in");
  w->Schedule(context, handle, std::move(wait));
}

}  // namespace engine::detail

namespace engine {

namespace {
detail::ScheduledAwaiter Make(detail::WaitKind kind, double until = 0, std::function<bool()> cond = {}) {
  detail::ScheduledAwaiter a;
  a.wait.kind = kind;
  a.wait.until = until;
  a.wait.condition = std::move(cond);
  return a;
}
}  // namespace

detail::ScheduledAwaiter EndOfFrame() { return Make(detail::WaitKind::EndOfFrame); }
detail::ScheduledAwaiter WaitForSeconds(double seconds) {
  // The deadline is in scaled time, so a time scale of 0 holds this wait while the real-time one
  // goes on.
  return Make(detail::WaitKind::ScaledTime, Time::time() + seconds);
}
detail::ScheduledAwaiter WaitForSecondsRealtime(double seconds) {
  return Make(detail::WaitKind::RealTime, Time::realtimeSinceStartup() + seconds);
}
detail::ScheduledAwaiter WaitUntil(std::function<bool()> condition) {
  auto a = Make(detail::WaitKind::Condition, 0, std::move(condition));
  // Tested once right here, so the condition must not be empty: calling an empty function throws.
  a.ready = a.wait.condition();
  return a;
}
detail::ScheduledAwaiter WaitWhile(std::function<bool()> condition) {
  return WaitUntil([c = std::move(condition)] { return !c(); });
}

Task<void> Delay(int milliseconds, CancellationToken token) {
  token.ThrowIfCancellationRequested();
  const double until = Time::realtimeSinceStartup() + milliseconds / 1000.0;
  // The references stay valid because token and until live in this coroutine's frame while it
  // waits. Cancelling also ends the wait, so the throw below comes at the next test of the
  // condition, not at the deadline.
  co_await WaitUntil([&] { return token.IsCancellationRequested() || Time::realtimeSinceStartup() >= until; });
  token.ThrowIfCancellationRequested();
}

}  // namespace engine
