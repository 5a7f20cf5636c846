#pragma once
// Addressable content: keys that name downloadable bundles and, optionally, the scene they
// hold. The catalogue lives on the content storage at <base>/addressables/catalog.json:
//
//   {
//     "keys": {
//       "AR":   {"bundles": ["ar"]},
//       "Main": {"bundles": ["ui", "main"], "scene": "Main"}
//     },
//     "bundles": {
//       "ar":   {"file": "bundles/ar.bundle", "size": 2621440, "hash": "<MD5 of the file, hex>"},
//       ...
//     }
//   }
//
// A bundle's file is fetched from <base>/addressables/<file> into the bundle cache (a folder in
// the data folder, with an index file); a cached bundle is reused while the catalogue gives
// the same hash, and fetched again when the hash changes. A bundle is a zip archive of content
// files and assets (runtime::ContentArchive): one whose size or MD5 differs from the catalogue,
// or that the archive reader refuses, fails its download and leaves the cache. A key's "scene"
// names a scene: loading the key makes sure its bundles are cached, checks them again, registers
// the scenes and templates they hold, then loads that scene. A key's "asset" names a template
// inside its bundles (read by the bundle reader, see platform/asset_bundles.h); without one, the
// first asset of its first bundle.
//
// Everything runs on the main thread; operations advance in the frame loop.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/task.h"

namespace content {

// The catalogue could not be read, or a call was made that the content cannot serve.
class ContentException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InvalidKeyException : public ContentException {
 public:
  explicit InvalidKeyException(const std::string& key) : ContentException("No content for the key " + key) {}
};

enum class AsyncOperationStatus { None, Succeeded, Failed };

struct DownloadStatus {
  uint64_t downloadedBytes = 0;
  uint64_t totalBytes = 0;
  bool isDone = false;
};

// The state behind a handle. The runtime's operations derive from it.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual AsyncOperationStatus Status() const = 0;
  virtual DownloadStatus GetDownloadStatus() const = 0;
  // Why it failed; empty otherwise.
  virtual std::string Error() const = 0;
};

// A cheap copy of an operation. Releasing lets go of it; the work it started goes on.
class AsyncOperationHandle {
 public:
  AsyncOperationHandle() = default;
  explicit AsyncOperationHandle(std::shared_ptr<AsyncOperation> op) : _op(std::move(op)) {}

  bool IsValid() const { return static_cast<bool>(_op); }
  // A released or empty handle reads as done and failed.
  bool IsDone() const { return !_op || _op->IsDone(); }
  AsyncOperationStatus Status() const { return _op ? _op->Status() : AsyncOperationStatus::Failed; }
  DownloadStatus GetDownloadStatus() const { return _op ? _op->GetDownloadStatus() : DownloadStatus{0, 0, true}; }
  std::string Error() const { return _op ? _op->Error() : std::string("invalid handle"); }
  void Release() { _op.reset(); }

  auto operator co_await() const {
    return engine::WaitUntil([op = _op] { return !op || op->IsDone(); });
  }

 private:
  std::shared_ptr<AsyncOperation> _op;
};

// An operation whose result is a template.
class AssetOperation : public AsyncOperation {
 public:
  // Null until it succeeded.
  virtual engine::TemplatePtr Result() const = 0;
};

class AssetOperationHandle : public AsyncOperationHandle {
 public:
  AssetOperationHandle() = default;
  explicit AssetOperationHandle(std::shared_ptr<AssetOperation> op) : AsyncOperationHandle(op), _asset(std::move(op)) {}
  engine::TemplatePtr Result() const { return _asset ? _asset->Result() : nullptr; }
  void Release() {
    AsyncOperationHandle::Release();
    _asset.reset();
  }

 private:
  std::shared_ptr<AssetOperation> _asset;
};

class Addressables {
 public:
  // Reads the catalogue once; later calls return at once. Throws ContentException when it
  // cannot be fetched or read.
  static engine::Task<void> InitializeAsync();
  static bool IsInitialized();

  // Bytes still to download for the key's bundles (0 when all are cached with their hash).
  // Throws InvalidKeyException for an unknown key.
  static engine::Task<int64_t> GetDownloadSizeAsync(std::string key);

  // Downloads the key's bundles that are not cached. With the catalogue loaded, an unknown
  // key throws InvalidKeyException at once; otherwise the operation fails.
  static AsyncOperationHandle DownloadDependenciesAsync(std::string key);

  // Removes the key's bundles from the cache. False for an unknown key.
  static engine::Task<bool> ClearDependencyCacheAsync(std::string key);

  // Caches the key's bundles when needed and loads its scene. The operation fails when the
  // key names no scene, the scene is not registered or a bundle cannot be fetched.
  static AsyncOperationHandle LoadSceneAsync(std::string key,
                                             engine::LoadSceneMode mode = engine::LoadSceneMode::Single,
                                             bool activateOnLoad = true, int priority = 100);

  // Caches the key's bundles when needed, registers their templates and loads the key's. The operation fails for an
  // unknown key, a bundle that cannot be fetched or opened, or a missing asset.
  static AssetOperationHandle LoadAssetAsync(std::string key);

  // Lets go of an operation (a download, a scene or template load): the handle reads as empty
  // from then on. Work in flight goes on and its cached bundles stay; a template taken from the
  // handle before lives as long as its holders. Releasing an empty handle does nothing.
  static void Release(AsyncOperationHandle& handle) { handle.Release(); }
  static void Release(AssetOperationHandle& handle) { handle.Release(); }

  // Loads the key's template and makes an instance of it under `parent` (at the root of the
  // active scene without one); the instance keeps its load until ReleaseInstance. Null, with a
  // log line, when the template cannot be loaded or the parent is gone meanwhile.
  static engine::Task<engine::GameObject*> InstantiateAsync(std::string key, engine::GameObject* parent = nullptr);
  // Destroys an instance that InstantiateAsync made and releases its load. False (and nothing
  // destroyed) for any other object, or one already released.
  static bool ReleaseInstance(engine::GameObject* instance);

  // Forgets the catalogue; the next call reads it again.
  static void ClearResourceLocators();
};

class Caching {
 public:
  // Removes every cached bundle and the cache index. False when nothing could be removed.
  static bool ClearCache();
};

}  // namespace content
