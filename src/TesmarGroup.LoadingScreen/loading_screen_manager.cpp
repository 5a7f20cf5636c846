#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"

#include <algorithm>

#include "platform/engine/component_registry.h"

namespace TesmarGroup::LoadingScreen {

namespace {
bool Finished(const std::shared_ptr<LoadingTask>& task) {
  return !task || task->IsDone() || task->GetProcent() == 1.0f;
}
}  // namespace

void LoadingScreenManager::AddLoading(std::shared_ptr<LoadingTask> task) {
  if (Finished(task)) return;
  _tasks.push_back(std::move(task));
}

void LoadingScreenManager::RemoveLoading(const std::string& taskName) {
  std::erase_if(_tasks, [&](const std::shared_ptr<LoadingTask>& t) { return t->TaskName == taskName; });
}

void LoadingScreenManager::RemoveAllLoadings() { _tasks.clear(); }

void LoadingScreenManager::LateUpdate() { std::erase_if(_tasks, Finished); }

}  // namespace TesmarGroup::LoadingScreen

namespace {

const engine::ComponentType& kLoadingScreenManager =
    engine::RegisterComponent<TesmarGroup::LoadingScreen::LoadingScreenManager>(
        "TesmarGroup.LoadingScreen.LoadingScreenManager")
        .Operation("RemoveLoading", &TesmarGroup::LoadingScreen::LoadingScreenManager::RemoveLoading)
        .Operation("RemoveAllLoadings", &TesmarGroup::LoadingScreen::LoadingScreenManager::RemoveAllLoadings);

}  // namespace
