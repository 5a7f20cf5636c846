/*
 * Downloads the catalogue's bundles, keeps the loaded objects by name and unloads them again.
 * GetSceneByPath and GetObjectByPath look up a URL and go through GetObject, where loads take
 * turns on a lock, refresh the bundle's hash from its manifest and download under that hash. The
 * shared state sits in Statics and is reached through S(). UnloadAll cancels running loads and
 * replaces the lock and the token source for later ones.
 */
#include "TesmarGroup.OnlineObjects/online_objects.h"

#include <stdexcept>

#include "app/network/network_constant.h"
#include "app/shared/bundle_manifest.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/process_state.h"

using TesmarGroup::Network::NetworkConstant;

namespace {
bool Online() { return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable; }

// Releases the slot on every way out of a load, errors and cancellation among them.
struct SlotRelease {
  // Keeps the very lock that was taken. UnloadAll puts a new one into S()._semaphore, and
  // releasing that one instead could free a slot held by another load.
  std::shared_ptr<OneSlotLock> lock;
  ~SlotRelease() { lock->Release(); }
};
}  // namespace

// Makes the default catalogue on first use, so the other methods can dereference _data unchecked.
OnlineObjects::Statics& OnlineObjects::S() {
  Statics& statics = engine::ProcessState::Of<Statics>();
  if (!statics._data) statics._data = std::make_unique<DownloadData>();
  return statics;
}

const DownloadData& OnlineObjects::data() { return *S()._data; }

bool OnlineObjects::IsLoaded(const std::string& objectName) { return S()._loadedObjects.count(objectName) > 0; }

// Gives a default Hash128 both when nothing is stored and when the stored text does not parse; the
// second case is logged.
engine::Hash128 OnlineObjects::GetHash(const std::string& url) {
  const std::string key = SCENES_HASH_ + url;
  if (!engine::PlayerPrefs::HasKey(key)) return {};
  const std::string stored = engine::PlayerPrefs::GetString(key);
  if (auto hash = engine::Hash128::Parse(stored)) return *hash;
  engine::Debug::LogError("The stored hash of " + url + " is not valid and is not used: \"" + stored + "\"");
  return {};
}

// Reads the manifest beside the bundle and stores its hash under the bundle's URL. Each failure
// throws before SetString, so a bad answer leaves the earlier hash in place. The URL is taken by
// value because the coroutine uses it after its first wait.
engine::Task<std::string> OnlineObjects::LoadHashString(std::string url) {
  if (!S()._http) S()._http = std::make_shared<engine::HttpClient>();
  std::shared_ptr<engine::HttpClient> http = S()._http;
  engine::HttpRequest request;
  request.url = url + ".manifest";
  request.timeoutMs = NetworkConstant::RESPONSE_TIME;
  auto send = http->SendAsync(std::move(request));
  engine::HttpResponse response = co_await send;
  if (!response.IsSuccessStatusCode())
    throw std::runtime_error("The manifest of " + url + " could not be read: " +
                             (response.error.empty() ? std::to_string(response.statusCode) : response.error));
  const std::optional<std::string> found = TesmarGroup::Bundles::ManifestHash(response.body);
  if (!found) throw std::runtime_error("The manifest of " + url + " has no hash on its sixth line");
  const std::string& hash = *found;
  if (!engine::Hash128::Parse(hash))
    throw std::runtime_error("The manifest of " + url + " holds no hash of 32 hexadecimal digits: \"" + hash + "\"");
  engine::PlayerPrefs::SetString(SCENES_HASH_ + url, hash);
  co_return hash;
}

engine::Task<void> OnlineObjects::RefreshHashOnce(std::string url) {
  // Offline the cached bundle is taken under the hash stored before.
  if (S()._manifestsRead.count(url) || !Online()) co_return;
  try {
    co_await LoadHashString(url);
    // Marked after a successful read, so a failed one is tried again at the next load. UnloadAll
    // leaves these marks in place.
    S()._manifestsRead.insert(url);
  } catch (const std::exception& e) { engine::Debug::LogError(std::string(e.what()) + "; the stored hash stays"); }
}

engine::Task<engine::TemplatePtr> OnlineObjects::GetObject(std::string objectName, std::string url,
                                                           engine::CancellationToken token) {
  std::shared_ptr<OneSlotLock> lock = S()._semaphore;
  co_await lock->WaitAsync();
  SlotRelease release{lock};
  // Token and cache are looked at after the wait: meanwhile UnloadAll may have cancelled this
  // load, or another one may have brought the same object.
  if (token.IsCancellationRequested()) co_return nullptr;
  if (auto it = S()._loadedObjects.find(objectName); it != S()._loadedObjects.end()) co_return it->second;

  co_await RefreshHashOnce(url);
  if (token.IsCancellationRequested()) co_return nullptr;
  engine::AssetBundleDownload download = engine::AssetBundleDownload::Get(url, GetHash(url), 0);
  while (!download.isDone()) {
    if (token.IsCancellationRequested()) co_return nullptr;
    co_await engine::NextFrame();
  }
  if (!download.error().empty()) throw std::runtime_error(download.error());
  engine::AssetBundlePtr bundle = download.assetBundle();
  std::vector<std::string> names = bundle->GetAllAssetNames();
  // Checked before names.front() is used below; the first asset stands for the whole bundle.
  if (names.empty()) throw std::runtime_error("The bundle " + url + " holds no object");
  engine::AssetBundleRequest load = bundle->LoadAssetAsync(names.front());
  while (!load.isDone()) {
    if (token.IsCancellationRequested()) co_return nullptr;
    co_await engine::NextFrame();
  }
  if (!load.asset()) throw std::runtime_error("The object " + names.front() + " of " + url + " could not be loaded");
  S()._loadedObjects[objectName] = load.asset();
  S()._loadedBundles[objectName] = bundle;
  co_return load.asset();
}

engine::Task<CustomScenePtr> OnlineObjects::GetSceneByPath(std::string sceneName) {
  const std::string url = S()._data->UrlOf(sceneName);
  if (url.empty()) co_return nullptr;
  if (auto it = S()._loadedScenes.find(sceneName); it != S()._loadedScenes.end()) co_return it->second;
  engine::TemplatePtr object = co_await GetObject(sceneName, url, S()._cancellationTokenSource.Token());
  if (!object) co_return nullptr;
  // An object without a PrefabScene on its root gives null here, yet stays cached in
  // _loadedObjects.
  if (!TesmarGroup::PrefabScenes::PrefabScene::IsOnRootOf(object)) co_return nullptr;
  // Looked up again because another call for the same scene may have stored its record during the
  // wait; both callers then share one CustomScene.
  if (auto it = S()._loadedScenes.find(sceneName); it != S()._loadedScenes.end()) co_return it->second;
  auto record = std::make_shared<CustomScene>(sceneName, object);
  S()._loadedScenes[sceneName] = record;
  co_return record;
}

engine::Task<engine::TemplatePtr> OnlineObjects::GetObjectByPath(std::string objectName) {
  const std::string url = S()._data->UrlOf(objectName);
  if (url.empty()) co_return nullptr;
  co_return co_await GetObject(objectName, url, S()._cancellationTokenSource.Token());
}

void OnlineObjects::UnloadBundle(const std::string& objectName) {
  if (auto it = S()._loadedBundles.find(objectName); it != S()._loadedBundles.end()) {
    if (it->second) it->second->Unload(true);
    S()._loadedBundles.erase(it);
  }
}

void OnlineObjects::UnloadObjectByName(const std::string& objectName) {
  if (!S()._loadedObjects.count(objectName)) return;
  UnloadBundle(objectName);
  S()._loadedObjects.erase(objectName);
  // The scene record holds the same object. Left in place, it would be returned by GetSceneByPath
  // after its bundle was unloaded.
  S()._loadedScenes.erase(objectName);
}

// Downloads the bundles one after another without adding to _loadedObjects. A manifest that cannot
// be read throws and ends the whole run. Progress is the finished bundles plus the share of the
// current one: with three entries and the second half done, (1 + 0.5) / 3 = 0.5.
engine::Task<void> OnlineObjects::LoadAllBundles(std::function<void(float)> progress) {
  // A copy, because UpdateInformation can replace _data while this coroutine waits, which would
  // leave references into the old catalogue dangling.
  const auto entries = S()._data->AllObjects;
  const float max = static_cast<float>(entries.size());
  int i = 0;
  engine::CancellationToken token = S()._cancellationTokenSource.Token();
  for (auto& [name, url] : entries) {
    const std::string hash = co_await LoadHashString(url);
    S()._manifestsRead.insert(url);
    // The parse result can be dereferenced, as LoadHashString throws for text that does not parse.
    engine::AssetBundleDownload download = engine::AssetBundleDownload::Get(url, *engine::Hash128::Parse(hash), 0);
    while (!download.isDone()) {
      token.ThrowIfCancellationRequested();
      co_await engine::NextFrame();
      if (progress) progress((static_cast<float>(i) + download.progress()) / max);
    }
    ++i;
  }
}

void OnlineObjects::UnloadAll() {
  S()._cancellationTokenSource.Cancel();
  // The names are collected first because UnloadBundle erases from the map, which would invalidate
  // the iterator of a loop over it.
  std::vector<std::string> names;
  for (auto& [name, bundle] : S()._loadedBundles) names.push_back(name);
  for (auto& name : names) UnloadBundle(name);
  S()._loadedBundles.clear();
  S()._loadedObjects.clear();
  S()._loadedScenes.clear();
  S()._semaphore = std::make_shared<OneSlotLock>();
  // Tokens already handed out belong to the cancelled source; without a new one, later loads would
  // start out cancelled.
  S()._cancellationTokenSource = engine::CancellationTokenSource();
}

void OnlineObjects::UpdateInformation(DownloadData data) {
  // Comes before the switch because objects are cached by name, and the new catalogue may give the
  // same name another URL.
  UnloadAll();
  S()._data = std::make_unique<DownloadData>(std::move(data));
}
