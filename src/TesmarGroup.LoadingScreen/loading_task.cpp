/*
 * Tells whether a loading task is over and how far it got, from elapsed real time or from a
 * caller's function. FuncLoadingTask sends both questions through Ask, which runs the function
 * afresh for each until it throws.
 */
#include "TesmarGroup.LoadingScreen/loading_task.h"

#include <exception>

#include "platform/engine/debug.h"
#include "platform/engine/time.h"

namespace TesmarGroup::LoadingScreen {

TimeLoadingTask::TimeLoadingTask(std::string taskName, float maxDuration, std::string loadingScreenName)
    : LoadingTask(std::move(taskName), std::move(loadingScreenName)),
      _maxDuration(maxDuration),
      _startTime(engine::Time::realtimeSinceStartup()) {}

bool TimeLoadingTask::IsDone() const { return engine::Time::realtimeSinceStartup() - _startTime > _maxDuration; }

// Fills answer when it returns true. After one exception, _failed keeps the function from being
// called or logged again.
bool FuncLoadingTask::Ask(std::pair<bool, float>& answer) const {
  if (_failed) return false;
  try {
    answer = _loading();
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError("Loading task " + TaskName + " failed: " + e.what());
  } catch (...) { engine::Debug::LogError("Loading task " + TaskName + " failed"); }
  _failed = true;
  return false;
}

bool FuncLoadingTask::IsDone() const {
  if (!_loading) return true;
  std::pair<bool, float> answer;
  return !Ask(answer) || answer.first;
}

float FuncLoadingTask::GetProcent() const {
  if (!_loading) return 0;
  std::pair<bool, float> answer;
  // A failed task reports 1, so it does not hold back the slowest progress.
  return Ask(answer) ? answer.second : 1.0f;
}

}  // namespace TesmarGroup::LoadingScreen
