#pragma once
// The loading-screen manager as far as the screen switches need it: it keeps the tasks of the
// current showing and lets them go once they are done. It has no looks yet, so nothing is drawn;
// `isShowing()` tells whether a screen would cover the UI.
#include <memory>
#include <string>
#include <vector>

#include "TesmarGroup.LoadingScreen/loading_task.h"
#include "TesmarGroup.Utility/singleton.h"

namespace TesmarGroup::LoadingScreen {

class LoadingScreenManager : public TesmarGroup::Utiles::Singleton<LoadingScreenManager> {
 public:
  using Loading = FuncLoadingTask::Loading;

  // A task that is done or at progress 1 when added is ignored.
  void AddLoading(std::shared_ptr<LoadingTask> task);
  void RemoveLoading(const std::string& taskName);
  void RemoveAllLoadings();

  bool isShowing() const { return !_tasks.empty(); }
  const std::vector<std::shared_ptr<LoadingTask>>& tasks() const { return _tasks; }

  // After the frame's other updates: finished tasks leave.
  void LateUpdate() override;

 private:
  std::vector<std::shared_ptr<LoadingTask>> _tasks;
};

}  // namespace TesmarGroup::LoadingScreen
