#pragma once
// Asset bundles with the engine's bundle cache. A bundle is downloaded by URL with a version
// hash: while the cache holds that URL under the same hash the cached file is used without a
// request; another hash downloads it again and replaces the cached copy. A loaded bundle lists
// its scene paths and its assets (templates) by name, first asset first; its scenes become
// loadable through engine::SceneManager by their file names without extension.
//
// Everything runs on the main thread; downloads advance in the frame loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/resources.h"
#include "platform/engine/task.h"

namespace engine {

// A 128-bit version hash; its text form is 32 lowercase hexadecimal digits.
struct Hash128 {
  uint64_t high = 0;
  uint64_t low = 0;

  // Exactly 32 hexadecimal digits (either case); none for anything else.
  static std::optional<Hash128> Parse(std::string_view text);
  std::string ToString() const;
  bool isValid() const { return high != 0 || low != 0; }
  friend bool operator==(const Hash128&, const Hash128&) = default;
};

// An asynchronous load of one asset of a bundle; done on the next frame.
class AssetBundleRequest {
 public:
  struct State {
    bool done = false;
    TemplatePtr asset;
  };
  explicit AssetBundleRequest(std::shared_ptr<State> s) : _state(std::move(s)) {}
  bool isDone() const { return _state->done; }
  // Null when the bundle holds no such asset or was unloaded meanwhile.
  TemplatePtr asset() const { return _state->asset; }
  auto operator co_await() const {
    return WaitUntil([s = _state] { return s->done; });
  }

 private:
  std::shared_ptr<State> _state;
};

class AssetBundle {
 public:
  AssetBundle(std::string name, std::vector<std::string> scenePaths,
              std::vector<std::pair<std::string, TemplatePtr>> assets);

  const std::string& name() const { return _name; }
  bool isLoaded() const { return _loaded; }
  bool isStreamedSceneAssetBundle() const { return !_scenePaths.empty(); }
  std::vector<std::string> GetAllScenePaths() const;
  std::vector<std::string> GetAllAssetNames() const;
  // Null when absent or unloaded.
  TemplatePtr LoadAsset(const std::string& name) const;
  AssetBundleRequest LoadAssetAsync(const std::string& name) const;
  // Lets go of the bundle's assets. Objects already made from them are scene objects and stay;
  // `unloadAllLoadedObjects` additionally drops the templates handed out so far from it.
  void Unload(bool unloadAllLoadedObjects);

 private:
  std::string _name;
  std::vector<std::string> _scenePaths;
  std::vector<std::pair<std::string, TemplatePtr>> _assets;
  bool _loaded = true;
};

using AssetBundlePtr = std::shared_ptr<AssetBundle>;

// A bundle download through the bundle cache, polled once per frame. Cheap to copy.
class AssetBundleDownload {
 public:
  struct State {
    std::string url;
    bool done = false;
    float progress = 0;
    std::string error;  // empty on success
    bool fromCache = false;
    AssetBundlePtr bundle;
  };

  // `crc` 0 checks nothing; any other value is refused (no checksum is kept with our bundles).
  static AssetBundleDownload Get(std::string url, Hash128 hash, uint32_t crc = 0);
  // The legacy cached download: an integer version in place of the hash.
  static AssetBundleDownload LoadFromCacheOrDownload(std::string url, int version, uint32_t crc = 0);

  explicit AssetBundleDownload(std::shared_ptr<State> s) : _state(std::move(s)) {}
  const std::string& url() const { return _state->url; }
  bool isDone() const { return _state->done; }
  // 0..1; 1 once done.
  float progress() const { return _state->done ? 1.0f : _state->progress; }
  const std::string& error() const { return _state->error; }
  bool fromCache() const { return _state->fromCache; }
  // The opened bundle once done without an error; null otherwise.
  AssetBundlePtr assetBundle() const { return _state->bundle; }
  auto operator co_await() const {
    return WaitUntil([s = _state] { return s->done; });
  }

 private:
  std::shared_ptr<State> _state;
};

class BundleCache {
 public:
  // The cache can serve requests (its folder can be made).
  static bool ready();
  // Whether `url` is cached under `hash`.
  static bool IsVersionCached(const std::string& url, Hash128 hash);
};

}  // namespace engine
