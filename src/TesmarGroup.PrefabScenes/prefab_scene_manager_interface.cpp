/*
 * Passes component calls one to one to the static operations of PrefabSceneManager and registers
 * the component under its full type name. The registered strings are what content refers to, so
 * they have to stay as they are when a C++ method is renamed.
 */
#include "TesmarGroup.PrefabScenes/prefab_scene_manager_interface.h"

#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::PrefabScenes {

// Takes the scene's record and an explicit additive flag; the registration below lists the
// overload by name alone, so this one is not reachable as a named operation.
void PrefabSceneManagerInterface::LoadScene(const CustomScenePtr& scene, bool isAdditiveLoading) {
  PrefabSceneManager::LoadScene(scene, isAdditiveLoading);
}
void PrefabSceneManagerInterface::LoadScene(const std::string& sceneName) { PrefabSceneManager::LoadScene(sceneName); }
void PrefabSceneManagerInterface::LoadSceneAdditive(const std::string& sceneName) {
  PrefabSceneManager::LoadSceneAdditive(sceneName);
}
void PrefabSceneManagerInterface::UnloadScene(const std::string& sceneName) {
  PrefabSceneManager::UnloadScene(sceneName);
}
void PrefabSceneManagerInterface::UnloadAllScenes() { PrefabSceneManager::UnloadAllScenes(); }
void PrefabSceneManagerInterface::DestroyScene(const std::string& sceneName) {
  PrefabSceneManager::DestroyScene(sceneName);
}

}  // namespace TesmarGroup::PrefabScenes

namespace {

using TesmarGroup::PrefabScenes::PrefabSceneManagerInterface;
// Initialising this reference is what runs the registration. The cast picks the LoadScene that
// takes a name, since the address of an overloaded method is ambiguous without it.
const engine::ComponentType& kPrefabSceneManagerInterface =
    engine::RegisterComponent<PrefabSceneManagerInterface>("TesmarGroup.PrefabScenes.PrefabSceneManagerInterface")
        .Operation("LoadScene", static_cast<void (PrefabSceneManagerInterface::*)(const std::string&)>(
                                    &PrefabSceneManagerInterface::LoadScene))
        .Operation("LoadSceneAdditive", &PrefabSceneManagerInterface::LoadSceneAdditive)
        .Operation("UnloadScene", &PrefabSceneManagerInterface::UnloadScene)
        .Operation("UnloadAllScenes", &PrefabSceneManagerInterface::UnloadAllScenes)
        .Operation("DestroyScene", &PrefabSceneManagerInterface::DestroyScene);

}  // namespace
