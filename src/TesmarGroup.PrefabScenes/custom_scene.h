#pragma once
// One template scene: its unique name, where its template lives in the packaged resources, the
// template once known and its live instance once made. Records are shared (the catalogue, the
// manager's current scenes and the online-object store hold the same record).
#include <cstddef>
#include <memory>
#include <string>

#include "TesmarGroup.PrefabScenes/prefab_scene.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/engine/task.h"
#include "platform/json/record.h"

class CustomScene {
 public:
  using PrefabScene = TesmarGroup::PrefabScenes::PrefabScene;

  CustomScene() = default;
  CustomScene(std::string name, engine::TemplatePtr prefab);
  CustomScene(std::string name, engine::TemplatePtr prefab, PrefabScene* instance);
  CustomScene(std::string name, std::string path);

  std::string sceneName;
  std::string scenePath;
  engine::TemplatePtr _scenePrefab;
  engine::Handle<PrefabScene> _scene;

  const std::string& SceneName() const { return sceneName; }
  const std::string& ScenePath() const { return scenePath; }
  // The live instance; null once destroyed.
  PrefabScene* Scene() const;
  bool IsActiveScene() const;

  // The live instance, made (inactive) from the template when needed; null when there is no
  // template to make it from (logged).
  engine::Task<PrefabScene*> GetScene();

  // Equal by name (ordinal).
  bool Equals(const CustomScene& other) const { return sceneName == other.sceneName; }
  size_t GetHashCode() const { return std::hash<std::string>{}(sceneName); }

 private:
  PrefabScene* Instantiate();
};

using CustomScenePtr = std::shared_ptr<CustomScene>;

constexpr auto JsonMembers(json::For<CustomScene>) {
  return std::tuple{json::Member("sceneName", &CustomScene::sceneName),
                    json::Member("scenePath", &CustomScene::scenePath)};
}
