/*
 * Passes argument-free calls from design-time events on to the shared LoadingScreenManager,
 * filling in the component's own fields. The task name links an added task to its later removal.
 */
#include "TesmarGroup.LoadingScreen/loading_screen_interface.h"

#include <memory>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::LoadingScreen {

// The time limit runs from this call, because the task reads the clock in its constructor. A task
// that is not removed by name ends by itself after maxDuration seconds.
void LoadingScreenInterface::AddLoading() {
  LoadingScreenManager::Instance()->AddLoading(
      std::make_shared<TimeLoadingTask>(taskName, maxDuration, loadingScreenName));
}

// Takes away every task of this name, those added elsewhere included.
void LoadingScreenInterface::RemoveLoading() { LoadingScreenManager::Instance()->RemoveLoading(taskName); }

void LoadingScreenInterface::RemoveAllLoadings() { LoadingScreenManager::Instance()->RemoveAllLoadings(); }

}  // namespace TesmarGroup::LoadingScreen

namespace {

using TesmarGroup::LoadingScreen::LoadingScreenInterface;

const engine::ComponentType& kLoadingScreenInterface =
    engine::RegisterComponent<LoadingScreenInterface>("TesmarGroup.LoadingScreen.LoadingScreenInterface")
        .Field("taskName", &LoadingScreenInterface::taskName)
        .Field("maxDuration", &LoadingScreenInterface::maxDuration)
        .Field("loadingScreenName", &LoadingScreenInterface::loadingScreenName)
        .Operation("AddLoading", &LoadingScreenInterface::AddLoading)
        .Operation("RemoveLoading", &LoadingScreenInterface::RemoveLoading)
        .Operation("RemoveAllLoadings", &LoadingScreenInterface::RemoveAllLoadings);

}  // namespace
