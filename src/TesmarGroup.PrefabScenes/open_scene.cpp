/*
 * Passes a scene name from a binding straight to the engine's asynchronous scene load, without
 * waiting for it.
 */
#include "TesmarGroup.PrefabScenes/open_scene.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/scene.h"

void OpenScene::OpenSceneAsync(const std::string& sceneName) { engine::SceneManager::LoadSceneAsync(sceneName); }

namespace {

const engine::ComponentType& kOpenScene =
    engine::RegisterComponent<OpenScene>("OpenScene").Operation("OpenSceneAsync", &OpenScene::OpenSceneAsync);

}  // namespace
