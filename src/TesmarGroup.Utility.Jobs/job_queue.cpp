/*
 * Runs lists of delayed jobs, started by hand or by the component hooks selected in `start`. Both
 * queue kinds share one coroutine, Run, and differ in the clock they wait on and in who owns the
 * run. Run reads the component's live job list through a handle, so after each wait it has to
 * check again that the component exists and may continue.
 */
#include "TesmarGroup.Utility.Jobs/job_queue.h"

#include <chrono>
#include <random>
#include <utility>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Utility::Jobs {

namespace {
// Fisher-Yates shuffle from the end: with four jobs, slot 3 receives one of slots 0 to 3, then
// slot 2 one of 0 to 2, and so on. Lists of zero or one job are left alone.
void ShuffleTimeSeeded(std::vector<Job>& jobs) {
  std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  for (size_t n = jobs.size(); n >= 2; --n) {
    std::uniform_int_distribution<size_t> pick(0, n - 1);
    std::swap(jobs[pick(random)], jobs[n - 1]);
  }
}
}  // namespace

bool JobQueue::Enabled() const {
  if (stopJobsOnDisable) return gameObject() && gameObject()->activeInHierarchy();
  return true;
}

void JobQueue::StartOn(TimeToStart hook) {
  // Flags combine: with Awake | Start the value is 3, so both hooks pass the test and two separate
  // runs begin.
  if (HasFlag(start, hook)) StartJobQueue();
}

void JobQueue::Awake() { StartOn(TimeToStart::Awake); }
void JobQueue::Start() { StartOn(TimeToStart::Start); }
void JobQueue::OnEnable() { StartOn(TimeToStart::OnEnable); }
void JobQueue::OnDisable() { StartOn(TimeToStart::OnDisable); }
void JobQueue::OnApplicationFocus(bool focused) {
  StartOn(focused ? TimeToStart::OnApplicationFocus : TimeToStart::OnApplicationUnfocus);
}

engine::Task<void> JobQueue::Run(engine::Handle<JobQueue> queue, WaitKind wait) {
  for (;;) {
    if (!queue) co_return;
    // Reorders the component's own list, so the new order stays after the run and is seen by any
    // other run in progress.
    if (queue->shuffleJobQueue) ShuffleTimeSeeded(queue->jobQueue);
    if (queue->jobQueue.empty()) co_return;
    bool waited = false;
    for (size_t i = 0; queue && i < queue->jobQueue.size(); ++i) {
      // Copied out before waiting, because no reference into the list may be held while the run is
      // suspended. Delays come before their jobs: 0, 2, 0 fires the first job at once and the
      // other two after two seconds.
      const float delay = queue->jobQueue[i].delay;
      if (delay > 0) {
        if (wait == WaitKind::Realtime)
          co_await engine::WaitForSecondsRealtime(delay);
        else
          co_await engine::WaitForSeconds(delay);
        waited = true;
      }
      // The component may have been destroyed or its object deactivated during the wait.
      if (!queue || !queue->Enabled()) co_return;
      // The list may have shrunk during the wait, so the index is tested again.
      if (i < queue->jobQueue.size()) queue->jobQueue[i].Invoke();
    }
    // The last job may have destroyed or deactivated the queue, so this is checked before another
    // pass.
    if (!queue || !queue->isCycle || !queue->Enabled()) co_return;
    if (!waited) co_await engine::NextFrame();
  }
}

void AsyncJobQueue::StartJobQueue() {
  // The task is detached and no handle is kept, so the run ends only through Run's own checks. The
  // label uses the component's name if it has no object.
  Run(engine::Handle<JobQueue>(this), WaitKind::Realtime)
      .Forget("AsyncJobQueue " + (gameObject() ? gameObject()->name() : name()));
}

void CoroutineJobQueue::StartJobQueue() {
  StartCoroutine(Run(engine::Handle<JobQueue>(this), WaitKind::Scaled), "CoroutineJobQueue");
}

}  // namespace TesmarGroup::Utility::Jobs

namespace {

using namespace TesmarGroup::Utility::Jobs;
// Registers the fields and the operation shared by the queue types, so a new kind needs just one
// more line below.
template <class Q>
engine::RegisterComponent<Q> JobQueueType(const char* name) {
  return std::move(engine::RegisterComponent<Q>(name)
                       .Field("isCycle", &Q::isCycle)
                       .Field("stopJobsOnDisable", &Q::stopJobsOnDisable)
                       .Field("shuffleJobQueue", &Q::shuffleJobQueue)
                       .Operation("StartJobQueue", &Q::StartJobQueue));
}
const engine::ComponentType& kJobQueue = JobQueueType<JobQueue>("TesmarGroup.Utility.Jobs.JobQueue");
const engine::ComponentType& kAsyncJobQueue = JobQueueType<AsyncJobQueue>("TesmarGroup.Utility.Jobs.AsyncJobQueue");
const engine::ComponentType& kCoroutineJobQueue =
    JobQueueType<CoroutineJobQueue>("TesmarGroup.Utility.Jobs.CoroutineJobQueue");

}  // namespace
