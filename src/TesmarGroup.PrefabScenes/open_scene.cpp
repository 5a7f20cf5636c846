#include "TesmarGroup.PrefabScenes/open_scene.h"

#include "platform/engine/scene.h"

void OpenScene::OpenSceneAsync(const std::string& sceneName) { engine::SceneManager::LoadSceneAsync(sceneName); }
