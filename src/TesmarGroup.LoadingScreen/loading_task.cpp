#include "TesmarGroup.LoadingScreen/loading_task.h"

#include "platform/engine/time.h"

namespace TesmarGroup::LoadingScreen {

TimeLoadingTask::TimeLoadingTask(std::string taskName, float maxDuration, std::string loadingScreenName)
    : LoadingTask(std::move(taskName), std::move(loadingScreenName)),
      _maxDuration(maxDuration),
      _startTime(engine::Time::realtimeSinceStartup()) {}

bool TimeLoadingTask::IsDone() const { return engine::Time::realtimeSinceStartup() - _startTime > _maxDuration; }

}  // namespace TesmarGroup::LoadingScreen
