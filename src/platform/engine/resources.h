#pragma once
// Templates (the engine's prefabs): named builders of object trees in the packaged
// resources, instantiated under a parent, loaded by path, also asynchronously.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

namespace engine {

using TemplateBuilder = std::function<void(GameObject& root)>;

// A loaded template. Instantiating it builds a new tree.
class Template {
 public:
  Template(std::string path, TemplateBuilder builder, bool rootActive = true)
      : _path(std::move(path)), _builder(std::move(builder)), _rootActive(rootActive) {}
  const std::string& path() const { return _path; }
  // Builds under `parent` (or at the active scene's root); the root is named after the template.
  // An inactive instance wakes nothing until it is activated.
  GameObject* Instantiate(GameObject* parent = nullptr) const { return Instantiate(parent, _rootActive); }
  GameObject* Instantiate(GameObject* parent, bool active) const;
  bool rootActive() const { return _rootActive; }
  const TemplateBuilder& builder() const { return _builder; }

 private:
  std::string _path;
  TemplateBuilder _builder;
  bool _rootActive;
};

using TemplatePtr = std::shared_ptr<const Template>;

// An asynchronous load, checked once per frame; done on the next frame.
class ResourceRequest {
 public:
  struct State {
    bool done = false;
    TemplatePtr asset;
  };
  explicit ResourceRequest(std::shared_ptr<State> s) : _state(std::move(s)) {}
  bool isDone() const { return _state->done; }
  TemplatePtr asset() const { return _state->asset; }

 private:
  std::shared_ptr<State> _state;
};

class Resources {
 public:
  static void Register(const std::string& path, TemplateBuilder builder, bool rootActive = true);
  static bool Has(const std::string& path);
  static TemplatePtr Load(const std::string& path);  // null when absent
  static ResourceRequest LoadAsync(const std::string& path);
  static GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr);
  // Text assets (data assets kept as text, e.g. JSON records) by path.
  static void RegisterText(const std::string& path, std::string text);
  static std::optional<std::string> LoadText(const std::string& path);  // none when absent
  // Pictures of the packaged resources by content path ("sprites/missions/tale.png"), so that
  // data assets, which hold only text, can name them.
  static void RegisterSprite(const std::string& contentPath, SpritePtr sprite);
  static SpritePtr LoadSprite(const std::string& contentPath);  // null when absent
};

}  // namespace engine
