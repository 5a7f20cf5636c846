#pragma once
// Bundles for tests: a reader of a line format ("asset:NAME" for a template-scene root,
// "plain:NAME" for a root without one, "scene:PATH" for an engine scene) and a fixture whose
// loopback server answers bundles and manifests by path.
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "TesmarGroup.OnlineObjects/online_objects.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "platform/engine/resources.h"
#include "runtime/content/asset_bundle_reader.h"
#include "tests/app/network/net_test_kit.h"

namespace onlinetest {

inline runtime::BundleFileContents ReadTestBundle(const std::string& path, const std::string&) {
  std::ifstream in(path);
  runtime::BundleFileContents contents;
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) throw std::runtime_error("not a test bundle");
    const std::string kind = line.substr(0, colon), value = line.substr(colon + 1);
    if (kind == "scene") {
      std::string name = value.substr(value.find_last_of('/') + 1);
      name = name.substr(0, name.find('.'));
      contents.scenePaths.push_back(value);
      contents.scenes[name] = [name](engine::Scene&) { engine::GameObject::Create(name + "Root"); };
    } else if (kind == "asset" || kind == "plain") {
      const bool prefabScene = kind == "asset";
      contents.assets.emplace_back(value, [prefabScene](engine::GameObject& root) {
        if (prefabScene) root.AddComponent<TesmarGroup::PrefabScenes::PrefabScene>();
      });
    }
  }
  return contents;
}

// A manifest as the engine writes it: the hash on the sixth line.
inline std::string Manifest(const std::string& hash) {
  return "ManifestFileVersion: 0\nCRC: 1\nHashes:\n  AssetFileHash:\n    serializedVersion: 2\n    Hash: " + hash +
         "\n  TypeTreeHash:\n    serializedVersion: 2\n    Hash: 00000000000000000000000000000000\n";
}

inline constexpr const char* kHashA = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kHashB = "fedcba9876543210fedcba9876543210";

class OnlineFixture : public nettest::NetFixture {
 protected:
  OnlineFixture() {
    engine::Resources::RegisterText("PrefabSceneManager", R"({"AllScenesData": {"_scenesList": []}})");
    runtime::SetBundleReader(ReadTestBundle);
    server.SetHandler([this](const testkit::RecordedRequest& r) {
      std::lock_guard lock(_mutex);
      auto it = _answers.find(r.path);
      return it == _answers.end() ? testkit::ScriptedResponse{.status = 404} : it->second;
    });
  }
  ~OnlineFixture() override {
    server.SetHandler({});  // it reads this fixture's answers, which go first
  }

  void Answer(const std::string& path, int status, std::string body,
              std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    std::lock_guard lock(_mutex);
    _answers[path] = testkit::ScriptedResponse{.status = status, .body = std::move(body), .delay = delay};
  }
  // The store's address of an object's bundle, as a server path.
  static std::string ScenesPath(const std::string& file) {
    return "/plinto/MobileApp/AssetBundles/Android/Scenes/" + file;
  }
  size_t RequestsTo(const std::string& path) const {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.path == path;
    return n;
  }

 private:
  std::mutex _mutex;
  std::map<std::string, testkit::ScriptedResponse> _answers;
};

}  // namespace onlinetest
