#include "TesmarGroup.PrefabScenes/prefab_scene_manager_interface.h"

#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"

namespace TesmarGroup::PrefabScenes {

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
