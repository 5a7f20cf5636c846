/*
 * Keeps the set of scenes in use and runs switches one at a time through a queue. A load request
 * is queued as an action; an action that must make or enable a scene sets the loading flag, and
 * the queue waits until the enabling task clears it and resumes the queue. Unloading and
 * destroying bypass the queue and act at once. The queue, the flag, the current scenes and the
 * manager instance live in per-process state, while the catalogue belongs to the instance, which
 * is read from a packaged text on first use.
 */
#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/json.h"

PrefabSceneManager::Statics& PrefabSceneManager::S() { return engine::ProcessState::Of<Statics>(); }

// The working catalogue is a copy made on first use. Scenes added at run time go there, and the
// stored catalogue stays as it was read, which DestroyScene relies on.
ApplicationScenes& PrefabSceneManager::AllScenes() {
  if (!_allScenes) _allScenes = AllScenesData.Copy();
  return *_allScenes;
}

// A failure is not remembered: each call tries to read the asset again until one succeeds.
PrefabSceneManager* PrefabSceneManager::Instance() {
  if (S()._instance) return S()._instance.get();
  std::optional<std::string> text = engine::Resources::LoadText(DEFAULT_FILE_NAME);
  if (!text) {
    engine::Debug::LogError("Setup scene manager");
    return nullptr;
  }
  json::Result<PrefabSceneManager> asset = json::Deserialize<PrefabSceneManager>(*text);
  if (!asset) {
    engine::Debug::LogError("Setup scene manager");
    engine::Debug::LogError(std::string(DEFAULT_FILE_NAME) + ": " + asset.Error());
    return nullptr;
  }
  auto manager = std::make_unique<PrefabSceneManager>(std::move(*asset));
  // The JSON fills only the stored list; this builds the records from it, before anyone can reach
  // the manager.
  manager->AllScenesData.OnAfterDeserialize();
  S()._instance = std::move(manager);
  return S()._instance.get();
}

PrefabSceneManager& PrefabSceneManager::RequireInstance() {
  PrefabSceneManager* manager = Instance();
  if (!manager) throw std::runtime_error("Setup scene manager");
  return *manager;
}

CustomScenePtr PrefabSceneManager::RequireRecord(const std::string& sceneName) {
  CustomScenePtr record = RequireInstance().AllScenes()[sceneName];
  if (!record) throw std::runtime_error("No template scene is named \"" + sceneName + "\"");
  return record;
}

const std::vector<CustomScenePtr>& PrefabSceneManager::currentScenes() { return S()._currentScenes; }
bool PrefabSceneManager::loadingNow() { return S()._loadindNow; }
size_t PrefabSceneManager::queuedCount() { return S()._queue.size(); }

// Does nothing, and notifies no one, when there is no live instance or it is already in the wanted
// state.
void PrefabSceneManager::SetSceneActive(const CustomScene& record, bool value) {
  auto* scene = record.Scene();
  if (!scene || scene->ActiveSelf() == value) return;
  scene->SetActive(value);
  engine::SceneManager::NotifyTemplateScene(record.sceneName, value ? "activate" : "deactivate");
}

void PrefabSceneManager::Enqueue(std::function<void()> action) {
  S()._queue.push_back(std::move(action));
  RunQueue();
}

void PrefabSceneManager::RunQueue() {
  // An action that starts an enabling holds the queue until the enabling ends.
  while (!S()._loadindNow && !S()._queue.empty()) {
    auto action = std::move(S()._queue.front());
    // Taken off before it runs, because an action can trigger hooks that enqueue more and re-enter
    // this loop; it would otherwise run twice.
    S()._queue.pop_front();
    try {
      action();
    } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  }
}

void PrefabSceneManager::LoadScene(const CustomScenePtr& scene, bool isAdditiveLoading) {
  if (!scene) throw std::invalid_argument("scene");
  // Adding comes first because the queued action looks the scene up by name. If that name is in
  // the catalogue already, the existing record stays and is the one used.
  RequireInstance().AllScenes().Add(scene);
  if (isAdditiveLoading)
    LoadSceneAdditive(scene->sceneName);
  else
    LoadScene(scene->sceneName);
}

void PrefabSceneManager::LoadScene(const std::string& sceneName) {
  Enqueue([sceneName] { ExclusiveSwitch(sceneName); });
}

void PrefabSceneManager::LoadSceneAdditive(const std::string& sceneName) {
  Enqueue([sceneName] { StartEnabling(sceneName); });
}

void PrefabSceneManager::ExclusiveSwitch(const std::string& sceneName) {
  auto current = S()._currentScenes;  // activation hooks may change the set
  // With A active and B inactive in the set, a switch to B turns A off and B on, and no enabling
  // is needed. A switch to C turns both off, and C goes through StartEnabling.
  for (auto& record : current) SetSceneActive(*record, record->sceneName == sceneName);
  if (!RequireRecord(sceneName)->IsActiveScene()) StartEnabling(sceneName);
}

void PrefabSceneManager::StartEnabling(const std::string& sceneName) {
  // Looked up before the flag is set: an unknown name throws here and leaves the queue free to go
  // on.
  CustomScenePtr record = RequireRecord(sceneName);
  S()._loadindNow = true;
  // The generation is captured now, so the task can tell whether everything was unloaded while it
  // waited.
  EnableScene(std::move(record), S()._unloadGeneration).Forget("enable template scene " + sceneName);
}

engine::Task<void> PrefabSceneManager::EnableScene(CustomScenePtr record, uint64_t generation) {
  try {
    // Held as a handle and not a raw pointer, since the instance may be destroyed during the
    // frame's wait.
    engine::Handle<CustomScene::PrefabScene> instance = co_await record->GetScene();
    co_await engine::NextFrame();
    // Everything was unloaded meanwhile: the instance stays inactive.
    if (generation == S()._unloadGeneration) {
      if (instance) SetSceneActive(*record, true);
      auto& current = S()._currentScenes;
      // A scene enabled again is not listed twice.
      if (std::none_of(current.begin(), current.end(), [&](auto& r) { return r->Equals(*record); }))
        current.push_back(record);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("Enabling the template scene \"" + record->sceneName + "\" failed: " + e.what());
  }
  // Reached after a caught failure as well, so one broken scene does not hold the queue for good.
  S()._loadindNow = false;
  RunQueue();
}

void PrefabSceneManager::UnloadScene(const std::string& sceneName) {
  if (CustomScenePtr record = RequireInstance().AllScenes()[sceneName]) SetSceneActive(*record, false);
}

// Drops waiting requests and outdates a running enabling: one started at generation 3 finds 4 and
// does not activate its scene. The loading flag is left alone, so new requests wait for that task
// to finish.
void PrefabSceneManager::UnloadAllScenes() {
  S()._queue.clear();
  ++S()._unloadGeneration;
  auto current = S()._currentScenes;
  for (auto& record : current) SetSceneActive(*record, false);
}

// Acts only on scenes in the current set; other names are ignored.
void PrefabSceneManager::DestroyScene(const std::string& sceneName) {
  auto& current = S()._currentScenes;
  auto it = std::find_if(current.begin(), current.end(), [&](auto& r) { return r->sceneName == sceneName; });
  if (it == current.end()) return;
  // This copy keeps the record alive after its entry is erased.
  CustomScenePtr record = *it;
  current.erase(it);
  if (auto* scene = record->Scene()) {
    engine::Object::Destroy(scene->gameObject());
    engine::SceneManager::NotifyTemplateScene(sceneName, "destroy");
  }
  record->_scene.Reset();
  PrefabSceneManager& manager = RequireInstance();
  // A scene from the stored catalogue stays known and can be loaded again by name. One added at
  // run time is removed, so its next load registers the new record.
  if (!manager.AllScenesData.Contains(sceneName)) manager.AllScenes().Remove(*record);
}
