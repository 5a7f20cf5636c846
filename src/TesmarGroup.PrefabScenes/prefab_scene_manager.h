#pragma once
// Switches template scenes inside the running engine scene: instances are made once and then
// activated and deactivated. Switches wait in a queue and run one enabling at a time.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TesmarGroup.PrefabScenes/application_scenes.h"
#include "platform/engine/task.h"

class PrefabSceneManager {
 public:
  static constexpr const char* DEFAULT_FILE_NAME = "PrefabSceneManager";

  // Design-time catalogue.
  ApplicationScenes AllScenesData;
  // The run-time copy of the catalogue, made on first use.
  ApplicationScenes& AllScenes();

  // The asset of the packaged resources, read on first use; null (logged) when missing.
  static PrefabSceneManager* Instance();

  static void LoadScene(const CustomScenePtr& scene, bool isAdditiveLoading);
  static void LoadScene(const std::string& sceneName);
  static void LoadSceneAdditive(const std::string& sceneName);
  static void UnloadScene(const std::string& sceneName);
  static void UnloadAllScenes();
  static void DestroyScene(const std::string& sceneName);

  // What the manager has enabled, and whether an enabling runs.
  static const std::vector<CustomScenePtr>& currentScenes();
  static bool loadingNow();
  static size_t queuedCount();

 private:
  struct Statics;
  static Statics& S();
  static PrefabSceneManager& RequireInstance();
  static CustomScenePtr RequireRecord(const std::string& sceneName);
  static void Enqueue(std::function<void()> action);
  static void RunQueue();
  static void ExclusiveSwitch(const std::string& sceneName);
  static void StartEnabling(const std::string& sceneName);
  static engine::Task<void> EnableScene(CustomScenePtr record, uint64_t generation);
  static void SetSceneActive(const CustomScene& record, bool value);

  std::optional<ApplicationScenes> _allScenes;
};

// The manager's static fields, owned by the engine: a new engine starts with none.
struct PrefabSceneManager::Statics {
  std::vector<CustomScenePtr> _currentScenes;  // a set by name
  std::deque<std::function<void()>> _queue;
  std::unique_ptr<PrefabSceneManager> _instance;
  bool _loadindNow = false;
  uint64_t _unloadGeneration = 0;  // advanced by UnloadAllScenes
};

constexpr auto JsonMembers(json::For<PrefabSceneManager>) {
  return std::tuple{json::Member("AllScenesData", &PrefabSceneManager::AllScenesData)};
}
