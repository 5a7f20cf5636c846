/*
 * Converts the catalogue between shared records, used at run time, and plain values, used for
 * storage. After the JSON is read, the deserialize step has to run before lookups can find
 * anything.
 */
#include "TesmarGroup.PrefabScenes/application_scenes.h"

#include <algorithm>

void ApplicationScenes::OnBeforeSerialize() {
  _scenesList.clear();
  for (auto& record : scenes) _scenesList.push_back(*record);
}

// Going through Add drops empty duplicates of a name: a stored A, B, A becomes A, B, with the
// first A kept.
void ApplicationScenes::OnAfterDeserialize() {
  scenes.clear();
  for (auto& record : _scenesList) Add(std::make_shared<CustomScene>(record));
}

CustomScenePtr ApplicationScenes::Item(const std::string& name) const {
  for (auto& record : scenes)
    if (record->sceneName == name) return record;
  return nullptr;
}

bool ApplicationScenes::Add(CustomScenePtr record) {
  if (!record || Contains(record->sceneName)) return false;
  scenes.push_back(std::move(record));
  return true;
}

bool ApplicationScenes::Remove(const CustomScene& record) {
  return std::erase_if(scenes, [&](const CustomScenePtr& r) { return r->Equals(record); }) > 0;
}

// The records are fresh objects, so instances made and entries added or removed in the copy leave
// the original catalogue untouched.
ApplicationScenes ApplicationScenes::Copy() const {
  ApplicationScenes copy;
  for (auto& record : scenes) {
    auto fresh = std::make_shared<CustomScene>(record->sceneName, record->scenePath);
    fresh->_scenePrefab = record->_scenePrefab;
    copy.scenes.push_back(std::move(fresh));
  }
  return copy;
}
