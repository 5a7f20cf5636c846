/*
 * Turns a scene record into a live instance, taking the cheapest source at hand: the existing
 * instance, then the known template, then a load from the packaged resources by path. The loaded
 * template stays in the record, so a scene destroyed later can be made again without another load.
 * The record refers to its instance through a handle and checks it on each access.
 */
#include "TesmarGroup.PrefabScenes/custom_scene.h"

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

CustomScene::CustomScene(std::string name, engine::TemplatePtr prefab)
    : sceneName(std::move(name)), _scenePrefab(std::move(prefab)) {}

CustomScene::CustomScene(std::string name, engine::TemplatePtr prefab, PrefabScene* instance)
    : sceneName(std::move(name)), _scenePrefab(std::move(prefab)), _scene(instance) {}

// Only the path is known here; the template is loaded on the first GetScene.
CustomScene::CustomScene(std::string name, std::string path) : sceneName(std::move(name)), scenePath(std::move(path)) {}

CustomScene::PrefabScene* CustomScene::Scene() const {
  PrefabScene* scene = _scene.Get();
  // An instance whose destruction is pending is gone for the manager already.
  return scene && !scene->gameObject()->IsDestroyRequested() ? scene : nullptr;
}

bool CustomScene::IsActiveScene() const {
  PrefabScene* scene = Scene();
  return scene && scene->ActiveSelf();
}

CustomScene::PrefabScene* CustomScene::Instantiate() {
  // The copy starts inactive whatever the template's own state; the manager activates it a
  // frame later, so its enable event fires only then.
  engine::GameObject* copy = _scenePrefab->Instantiate(nullptr, false);
  PrefabScene* scene = copy->GetComponent<PrefabScene>();
  // Without the component the manager could not switch the copy on or off, so the copy is
  // destroyed and not left behind inactive.
  if (!scene) {
    engine::Debug::LogError("template of \"" + sceneName + "\" has no PrefabScene on its root");
    engine::Object::Destroy(copy);
    return nullptr;
  }
  _scene = scene;
  return scene;
}

// The task works on this record's fields across frames, so the caller must keep the record alive
// until it ends; the manager does so by holding a shared pointer.
engine::Task<CustomScene::PrefabScene*> CustomScene::GetScene() {
  if (PrefabScene* live = Scene()) co_return live;
  if (_scenePrefab) co_return Instantiate();
  if (sceneName.empty() || scenePath.empty()) {
    engine::Debug::LogError("SceneName or ScenePath is null or empty");
    co_return nullptr;
  }
  engine::ResourceRequest request = engine::Resources::LoadAsync(scenePath);
  while (!request.isDone()) co_await engine::NextFrame();
  if (!request.asset()) {
    engine::Debug::LogError("file by path: \"" + scenePath + "\" is not found");
    co_return nullptr;
  }
  // Stored before instantiating, so the next call skips the path checks and the load.
  _scenePrefab = request.asset();
  co_return Instantiate();
}
