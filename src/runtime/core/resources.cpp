/*
 * Tables of templates, texts and sprites keyed by path, held together in one ProcessState object.
 * Registering a path again replaces its entry, and looking up an unknown path gives null or
 * nullopt rather than an error. LoadAsync finds nothing itself: it queues a request with the
 * current world, which fills in the shared state during later frames.
 */
#include <map>

#include "platform/engine/process_state.h"
#include "runtime/core/world.h"

namespace engine {

namespace {
struct Templates {
  std::map<std::string, TemplatePtr> byPath;
  std::map<std::string, std::string> texts;  // text assets
  std::map<std::string, SpritePtr> sprites;  // packaged pictures by content path
};
std::map<std::string, TemplatePtr>& Registry() { return ProcessState::Of<Templates>().byPath; }
std::map<std::string, std::string>& Texts() { return ProcessState::Of<Templates>().texts; }
std::map<std::string, SpritePtr>& Sprites() { return ProcessState::Of<Templates>().sprites; }
// "ui/menu/Button" gives "Button"; a path without a slash is returned whole.
std::string LastSegment(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

GameObject* Template::Instantiate(GameObject* parent, bool active) const {
  World* w = World::Current();
  if (!w) throw std::logic_error("no current world");
  // Built detached and inactive, so no hook runs before the whole tree exists.
  GameObject* root = GameObject::Create(LastSegment(_path), nullptr);
  root->SetActive(false);
  if (_builder) _builder(*root);
  // The parent is set while the root is still inactive, so hooks started by the last SetActive
  // find the tree in its final place.
  if (parent) root->SetParent(parent);
  root->SetActive(active);
  return root;
}

void Resources::Register(const std::string& path, TemplateBuilder builder, bool rootActive) {
  Registry()[path] = std::make_shared<const Template>(path, std::move(builder), rootActive);
}
bool Resources::Has(const std::string& path) { return Registry().count(path) > 0; }
TemplatePtr Resources::Load(const std::string& path) {
  auto it = Registry().find(path);
  return it == Registry().end() ? nullptr : it->second;
}
ResourceRequest Resources::LoadAsync(const std::string& path) {
  // Shared by the world's queue and the request returned here, so either may be dropped first.
  auto state = std::make_shared<ResourceRequest::State>();
  World* w = World::Current();
  if (!w) throw std::logic_error("no current world");
  // The world's next resource pass sets the asset, and the pass after that sets done, so the
  // caller has to wait for done.
  w->RequestResourceLoad(state, path);
  return ResourceRequest(state);
}
GameObject* Resources::Instantiate(const std::string& path, GameObject* parent) {
  auto t = Load(path);
  // An unknown path creates nothing and returns null.
  return t ? t->Instantiate(parent) : nullptr;
}
void Resources::RegisterText(const std::string& path, std::string text) { Texts()[path] = std::move(text); }
std::optional<std::string> Resources::LoadText(const std::string& path) {
  auto it = Texts().find(path);
  if (it == Texts().end()) return std::nullopt;
  return it->second;
}

void Resources::RegisterSprite(const std::string& contentPath, SpritePtr sprite) {
  Sprites()[contentPath] = std::move(sprite);
}
SpritePtr Resources::LoadSprite(const std::string& contentPath) {
  auto it = Sprites().find(contentPath);
  return it == Sprites().end() ? nullptr : it->second;
}

}  // namespace engine
