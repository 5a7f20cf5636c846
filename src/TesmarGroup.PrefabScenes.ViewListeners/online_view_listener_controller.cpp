/*
 * Reacts to view messages for scenes whose template comes from the online store. A matching
 * listener starts its own task, which either destroys the scene or puts up a loading entry, waits
 * for the store's record and then hands over to the scene manager. The loading entry and the task
 * share one flag, through which the entry learns that the wait is over. Failures end in the log,
 * and the screen is then left as it was.
 */
#include "TesmarGroup.PrefabScenes.ViewListeners/online_view_listener_controller.h"

#include <memory>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "TesmarGroup.OnlineObjects/online_objects.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::PrefabScenes {

void OnlineViewListenerController::OnViewMessage(const ui::ViewMessage& message) {
  for (const auto& listener : listeners)
    if (listener.Matches(message.kind, message.category, message.name))
      ActOnline(listener).Forget("online view listener " + listener.SceneName);
}

// The listener is taken by value because the task outlives the message loop that started it.
engine::Task<void> OnlineViewListenerController::ActOnline(PrefabSceneViewListener listener) {
  if (listener.OnInvoke == BehaviourOnInvoke::Destroy) {
    // The manager lets go of the instance first, then the store unloads the object it was made
    // from. Nothing is downloaded on this path.
    PrefabSceneManager::DestroyScene(listener.SceneName);
    OnlineObjects::UnloadObjectByName(listener.SceneName);
    co_return;
  }
  auto done = std::make_shared<bool>(false);
  LoadingScreen::LoadingScreenManager::Instance()->AddLoading(std::make_shared<LoadingScreen::FuncLoadingTask>(
      "LoadingScene_" + listener.SceneName,
      [done] {
        // The entry holds its own share of the flag, so it can still be polled after this task has
        // ended. Progress stays at 0.1 throughout, and only the flag reports the end.
        return std::pair<bool, float>{*done, 0.1f};
      },
      ""));
  CustomScenePtr record;
  try {
    record = co_await OnlineObjects::GetSceneByPath(listener.SceneName);
  } catch (const std::exception& e) {
    engine::Debug::LogError("The online scene " + listener.SceneName + " could not be loaded: " + e.what());
  }
  // On every way out, so the loading screen never stays over the UI.
  *done = true;
  if (!record) co_return;
  switch (listener.OnInvoke) {
    // The record is passed rather than its name, because the manager's catalogue may not know an
    // online scene yet; this overload adds it.
    case BehaviourOnInvoke::LoadScene: PrefabSceneManager::LoadScene(record, false); break;
    case BehaviourOnInvoke::AdditiveLoadScene: PrefabSceneManager::LoadScene(record, true); break;
    case BehaviourOnInvoke::UnloadScene: PrefabSceneManager::UnloadScene(listener.SceneName); break;
    case BehaviourOnInvoke::UnloadAllScenes: PrefabSceneManager::UnloadAllScenes(); break;
    default: break;
  }
}

}  // namespace TesmarGroup::PrefabScenes

namespace {

using TesmarGroup::PrefabScenes::OnlineViewListenerController;
const engine::ComponentType& kOnlineViewListenerController =
    engine::RegisterComponent<OnlineViewListenerController>("TesmarGroup.PrefabScenes.OnlineViewListenerController")
        .Field("listeners", &OnlineViewListenerController::listeners);

}  // namespace
