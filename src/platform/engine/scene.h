#pragma once
// Engine scenes: loaded singly or additively from registered builders, unloaded, and
// a scene that keeps objects marked to survive loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return _name; }
  bool isLoaded() const { return _loaded; }
  const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return _roots; }
  GameObject* Find(std::string_view path) const;  // "Root/Child/..."

  template <class T>
  T* FindFirstActive() const {
    for (auto& root : _roots)
      for (auto* t : root->GetComponentsInChildren<T>(false))
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
  }

  explicit Scene(std::string name) : _name(std::move(name)) {}
  ~Scene();

 private:
  friend class GameObject;
  friend class World;
  friend void DontDestroyOnLoad(GameObject* object);
  std::unique_ptr<GameObject> TakeRoot(GameObject* object);
  void AddRoot(std::unique_ptr<GameObject> object);

  std::string _name;
  bool _loaded = false;
  std::vector<std::unique_ptr<GameObject>> _roots;
};

using SceneBuilder = std::function<void(Scene&)>;

// A load in progress; it completes at the start of the next frame.
class AsyncOperation {
 public:
  bool isDone() const { return _state->done; }
  float progress() const { return _state->done ? 1.0f : 0.0f; }
  bool allowSceneActivation = true;

  struct State {
    bool done = false;
  };
  explicit AsyncOperation(std::shared_ptr<State> s) : _state(std::move(s)) {}

 private:
  std::shared_ptr<State> _state;
};

class SceneManager {
 public:
  // Scenes are built by registered builders, like the engine's packaged scenes.
  static void RegisterScene(const std::string& name, SceneBuilder builder);
  static bool HasScene(const std::string& name);

  // Takes effect at the start of the next frame.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperation LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperation UnloadSceneAsync(const std::string& name);

  static Scene* GetActiveScene();
  static Scene* GetSceneByName(const std::string& name);
  static std::vector<Scene*> loadedScenes();  // the survivors' scene last, when it holds objects

  // Hosts and the trace see scene changes: action is "load", "activate", "deactivate" or "destroy".
  static int AddSceneListener(std::function<void(const std::string& name, const std::string& action)> listener);
  static void RemoveSceneListener(int id);
  // Template scenes switched inside the running scene report "activate", "deactivate" and
  // "destroy" to listeners of their own (the trace marks them as template scenes).
  static void NotifyTemplateScene(const std::string& name, const std::string& action);
  static int AddTemplateSceneListener(std::function<void(const std::string& name, const std::string& action)> listener);
  static void RemoveTemplateSceneListener(int id);

  // The first active and enabled component of type T in the loaded scenes.
  template <class T>
  static T* FindFirstObjectOfType() {
    for (Scene* s : loadedScenes())
      if (auto* t = s->FindFirstActive<T>()) return t;
    return nullptr;
  }
};

// Marks a root object (or the root of an object) to survive scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
