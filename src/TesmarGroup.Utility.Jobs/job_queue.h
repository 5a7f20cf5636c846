#pragma once
// Job queues fire a list of design-time events one after another with delays. Each start
// is an independent run; runs are never merged or cancelled by a new start.
#include <vector>

#include "TesmarGroup.Utility.Jobs/job.h"
#include "platform/engine/component.h"
#include "platform/engine/task.h"

namespace TesmarGroup::Utility::Jobs {

class JobQueue : public engine::Component {
 public:
  TimeToStart start = TimeToStart::None;
  bool isCycle = false;
  bool stopJobsOnDisable = false;
  bool shuffleJobQueue = false;
  std::vector<Job> jobQueue;

  virtual void StartJobQueue() = 0;
  void StartJobsEditor() { StartJobQueue(); }

  // The test made before every job: with stopJobsOnDisable, whether the object is active.
  bool Enabled() const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focused) override;

 protected:
  enum class WaitKind { Realtime, Scaled };
  // One run: jobs in order, then again while cycling. An empty cycling queue ends the run,
  // and a cycle that waited for nothing waits one frame, so a run always yields.
  static engine::Task<void> Run(engine::Handle<JobQueue> queue, WaitKind wait);

 private:
  void StartOn(TimeToStart hook);
};

// Waits in real time, independent of the object's state: a deactivated queue (with
// stopJobsOnDisable) notices it at the next job.
class AsyncJobQueue : public JobQueue {
 public:
  void StartJobQueue() override;
};

// Waits in scaled frame time as a routine of this component, which the engine stops when
// the component is disabled or its object deactivated.
class CoroutineJobQueue : public JobQueue {
 public:
  void StartJobQueue() override;
};

}  // namespace TesmarGroup::Utility::Jobs
