/*
 * Listens to the view framework while enabled and turns each matching message into a scene manager
 * call. Subscribing follows enable and disable, so a disabled controller reacts to nothing. A
 * message passes through the virtual handler, which compares it with every listener, and then
 * through the static action step. The scene calls for loading are queued by the manager, so a
 * scene may not be up yet when the call returns.
 */
#include "TesmarGroup.PrefabScenes.ViewListeners/view_listener_controller.h"

#include <memory>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::PrefabScenes {

void ViewListenerController::Awake() { _prefabSceneManager = GetComponent<PrefabSceneManagerInterface>(); }

void ViewListenerController::OnEnable() {
  _subscription = ui::Views::Messages().Subscribe(this, [this](const ui::ViewMessage& m) { OnViewMessage(m); });
}

// The subscription number pairs this with the enable step; -1 means there is none.
void ViewListenerController::OnDisable() {
  ui::Views::Messages().Unsubscribe(_subscription);
  _subscription = -1;
}

// The list is walked to its end, so one message can trigger several listeners, in list order.
void ViewListenerController::OnViewMessage(const ui::ViewMessage& message) {
  for (const auto& listener : listeners) {
    if (!listener.Matches(message.kind, message.category, message.name)) continue;
    try {
      Act(listener);
    } catch (const std::exception& e) {
      // The view framework's message goes on to its other listeners.
      engine::Debug::LogError("The view listener " + listener.ToString() + " failed: " + e.what());
    }
  }
}

// Throws what the manager throws, for instance when its setup asset is missing; the handler above
// catches it for each listener.
void ViewListenerController::Act(const PrefabSceneViewListener& listener) {
  switch (listener.OnInvoke) {
    case BehaviourOnInvoke::LoadScene: PrefabSceneManager::LoadScene(listener.SceneName); break;
    case BehaviourOnInvoke::AdditiveLoadScene: PrefabSceneManager::LoadSceneAdditive(listener.SceneName); break;
    case BehaviourOnInvoke::UnloadScene: PrefabSceneManager::UnloadScene(listener.SceneName); break;
    case BehaviourOnInvoke::UnloadAllScenes: PrefabSceneManager::UnloadAllScenes(); break;
    case BehaviourOnInvoke::Destroy: PrefabSceneManager::DestroyScene(listener.SceneName); break;
    case BehaviourOnInvoke::None: break;
  }
  // Runs after the scene operation, so an operation that throws shows no loading screen. The
  // screen is timed by the configured duration and does not track the scene's actual loading.
  if (listener.ShowLoadingScreen)
    LoadingScreen::LoadingScreenManager::Instance()->AddLoading(std::make_shared<LoadingScreen::TimeLoadingTask>(
        "LoadingScreenFor_" + listener.SceneName, static_cast<float>(listener.LoadingScreenDuration),
        listener.LoadingScreenName));
}

}  // namespace TesmarGroup::PrefabScenes

namespace {

using TesmarGroup::PrefabScenes::ViewListenerController;
const engine::ComponentType& kViewListenerController =
    engine::RegisterComponent<ViewListenerController>("TesmarGroup.PrefabScenes.ViewListenerController")
        .Field("listeners", &ViewListenerController::listeners);

}  // namespace
