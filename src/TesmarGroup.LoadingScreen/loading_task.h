#pragma once
// Work that keeps the loading screen up: a task that lasts a number of seconds, or one that
// asks a function whether it is done and how far it got.
#include <functional>
#include <string>
#include <utility>

namespace TesmarGroup::LoadingScreen {

class LoadingTask {
 public:
  LoadingTask(std::string taskName, std::string loadingScreenName)
      : TaskName(std::move(taskName)), loadingScreenName(std::move(loadingScreenName)) {}
  virtual ~LoadingTask() = default;

  const std::string TaskName;
  const std::string loadingScreenName;  // empty: the default look

  virtual bool IsDone() const = 0;
  virtual float GetProcent() const = 0;  // 0..1
};

class TimeLoadingTask : public LoadingTask {
 public:
  TimeLoadingTask(std::string taskName, float maxDuration, std::string loadingScreenName = {});
  // Strictly more than the duration has passed since construction, on the engine's monotonic
  // real-time clock: a wall clock set back would keep the cover up.
  bool IsDone() const override;
  float GetProcent() const override { return 0; }

 private:
  float _maxDuration;
  double _startTime;
};

class FuncLoadingTask : public LoadingTask {
 public:
  // (done, progress)
  using Loading = std::function<std::pair<bool, float>()>;
  FuncLoadingTask(std::string taskName, Loading loading, std::string loadingScreenName = {})
      : LoadingTask(std::move(taskName), std::move(loadingScreenName)), _loading(std::move(loading)) {}
  // A function that throws counts as done (and is logged once): it would throw every frame.
  bool IsDone() const override;
  float GetProcent() const override;

 private:
  bool Ask(std::pair<bool, float>& answer) const;
  Loading _loading;
  mutable bool _failed = false;
};

}  // namespace TesmarGroup::LoadingScreen
