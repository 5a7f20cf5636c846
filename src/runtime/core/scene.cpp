/*
 * Holds a scene's root handling, the static calls that pass scene work to the current world, and
 * the registry of scene builders. Load and unload calls just queue a request, which the world
 * carries out when its Step reaches scene requests. Calls that go through CurrentWorld throw
 * logic_error when there is no world, while removing listeners, notifying template scenes and
 * listing loaded scenes do nothing or return an empty list. TakeRoot and AddRoot are the two
 * halves of moving a root, with ownership passing through the unique_ptr between them.
 */
#include <algorithm>
#include <map>

#include "platform/engine/process_state.h"
#include "runtime/core/scene_registry.h"
#include "runtime/core/world.h"

namespace engine {

namespace {
struct SceneBuilders {
  std::map<std::string, SceneBuilder> byName;
};
std::map<std::string, SceneBuilder>& Registry() { return ProcessState::Of<SceneBuilders>().byName; }
World& CurrentWorld() {
  World* w = World::Current();
  if (!w) throw std::logic_error("no current world");
  return *w;
}
}  // namespace

Scene::~Scene() = default;

GameObject* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  // For "A/B" the head is "A"; without a slash the length is npos and the head is the whole path.
  std::string_view head = path.substr(0, slash);
  for (auto& root : _roots) {
    if (root->name() != head || root->IsDestroyRequested()) continue;
    if (slash == std::string_view::npos) return root.get();
    // Roots may share a name, so a root that lacks the rest of the path does not end the search:
    // "A/B" is still found under a second root named A.
    if (auto* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// Gives up ownership of the root, or returns null if the object is not a root here. The object's
// scene pointer is left as it was; AddRoot sets the new one.
std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* object) {
  auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& p) { return p.get() == object; });
  if (it == _roots.end()) return nullptr;
  auto owned = std::move(*it);
  _roots.erase(it);
  detail::HierarchyChanged();
  return owned;
}

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
  // Sibling order and destruction look at _parent first to choose the owning list, so a root must
  // not keep an old parent.
  object->_parent = nullptr;
  object->SetSceneRecursive(this);
  _roots.push_back(std::move(object));
  detail::HierarchyChanged();
}

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
  runtime::SceneRegistry::Register(name, std::move(builder));
}
bool SceneManager::HasScene(const std::string& name) { return runtime::SceneRegistry::Find(name) != nullptr; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  CurrentWorld().RequestLoad(name, mode, nullptr);
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto state = std::make_shared<AsyncOperation::State>();
  CurrentWorld().RequestLoad(name, mode, state);
  return AsyncOperation(state);
}

AsyncOperation SceneManager::UnloadSceneAsync(const std::string& name) {
  auto state = std::make_shared<AsyncOperation::State>();
  CurrentWorld().RequestUnload(name, state);
  return AsyncOperation(state);
}

Scene* SceneManager::GetActiveScene() { return CurrentWorld().activeScene(); }
Scene* SceneManager::GetSceneByName(const std::string& name) { return CurrentWorld().sceneByName(name); }
std::vector<Scene*> SceneManager::loadedScenes() {
  World* w = World::Current();
  return w ? w->loadedScenes() : std::vector<Scene*>{};
}

int SceneManager::AddSceneListener(std::function<void(const std::string&, const std::string&)> listener) {
  return CurrentWorld().AddSceneListener(std::move(listener));
}
void SceneManager::RemoveSceneListener(int id) {
  if (World* w = World::Current()) w->RemoveSceneListener(id);
}

void SceneManager::NotifyTemplateScene(const std::string& name, const std::string& action) {
  if (World* w = World::Current()) w->NotifyTemplateScene(name, action);
}
int SceneManager::AddTemplateSceneListener(std::function<void(const std::string&, const std::string&)> listener) {
  return CurrentWorld().AddTemplateSceneListener(std::move(listener));
}
void SceneManager::RemoveTemplateSceneListener(int id) {
  if (World* w = World::Current()) w->RemoveTemplateSceneListener(id);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->parent()) object = object->parent();
  Scene* from = object->scene();
  World& w = CurrentWorld();
  Scene* to = &w.dontDestroyScene();
  if (from == to) return;
  std::unique_ptr<GameObject> owned = from ? from->TakeRoot(object) : nullptr;
  // An object with no scene, or one its scene does not list as a root, stays where it is.
  if (!owned) return;
  to->AddRoot(std::move(owned));
  object->UpdateActiveInHierarchy();  // an object of a scene still being built wakes now
}

}  // namespace engine

namespace runtime {
void SceneRegistry::Register(const std::string& name, engine::SceneBuilder builder) {
  engine::Registry()[name] = std::move(builder);
}
const engine::SceneBuilder* SceneRegistry::Find(const std::string& name) {
  auto& r = engine::Registry();
  auto it = r.find(name);
  // The pointer leads into the map. Registering other names leaves it valid, while registering
  // this name again replaces the builder behind it.
  return it == r.end() ? nullptr : &it->second;
}
}  // namespace runtime
