#pragma once
// The store of online objects: screens kept on the content storage as one bundle each, loaded
// at most once per run, one at a time, and handed out as template-scene records. Per bundle URL
// it keeps the version hash of the bundle's manifest in the stored settings, so the bundle
// cache reuses an unchanged bundle; the manifest is read once per run, before the first load of
// the bundle, while the device is online.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "TesmarGroup.OnlineObjects/download_data.h"
#include "TesmarGroup.OnlineObjects/one_slot_lock.h"
#include "TesmarGroup.PrefabScenes/custom_scene.h"
#include "platform/asset_bundles.h"
#include "platform/engine/task.h"
#include "platform/web.h"

class OnlineObjects {
 public:
  static constexpr const char* SCENES_HASH_ = "SCENES_HASH_";

  // The record of the online object, or null (not in the catalogue, cancelled, no PrefabScene).
  // A download or load error fails the task.
  static engine::Task<CustomScenePtr> GetSceneByPath(std::string sceneName);
  static engine::Task<engine::TemplatePtr> GetObjectByPath(std::string objectName);
  static void UnloadObjectByName(const std::string& objectName);
  // Downloads every catalogue bundle into the bundle cache; progress 0..1.
  static engine::Task<void> LoadAllBundles(std::function<void(float)> progress);
  static void UnloadAll();
  static void UpdateInformation(DownloadData data);

  static const DownloadData& data();
  static bool IsLoaded(const std::string& objectName);

 private:
  struct Statics;
  static Statics& S();
  static engine::Task<engine::TemplatePtr> GetObject(std::string objectName, std::string url,
                                                     engine::CancellationToken token);
  static engine::Hash128 GetHash(const std::string& url);
  // The hash of the bundle's manifest, stored; throws when the answer holds none.
  static engine::Task<std::string> LoadHashString(std::string url);
  static engine::Task<void> RefreshHashOnce(std::string url);
  static void UnloadBundle(const std::string& objectName);
};

// The store's static fields, owned by the engine: a run is one engine.
struct OnlineObjects::Statics {
  std::unique_ptr<DownloadData> _data;
  std::map<std::string, CustomScenePtr> _loadedScenes;
  std::map<std::string, engine::TemplatePtr> _loadedObjects;
  std::map<std::string, engine::AssetBundlePtr> _loadedBundles;
  std::shared_ptr<OneSlotLock> _semaphore = std::make_shared<OneSlotLock>();
  engine::CancellationTokenSource _cancellationTokenSource;
  std::set<std::string> _manifestsRead;  // bundle URLs whose manifest hash was stored this run
  std::shared_ptr<engine::HttpClient> _http;
};
