/*
 * Fetches a theme bundle and the hash in its manifest through separate coroutines that share _url.
 * SetupBundle and DownloadFromCache set _url before they start; DownloadData and DownloadManifest
 * use whatever address it holds already. The hash that ReadManifest stores in the player prefs
 * goes into later bundle requests through GetHash. Download only fills the cache and unloads its
 * bundle, while LoadFromCache keeps the bundle in _bundle and activates the object.
 */
#include "app/content/load_theme_asset_bundle.h"

#include "app/network/network_constant.h"
#include "app/shared/bundle_manifest.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/scene.h"
#include "platform/web.h"

namespace TesmarGroup::Utiles {

namespace {
// Strips slashes only where the parts meet: "a//" and "/b/" give "a/b/". The slash at the end of
// the path survives, and UrlOf relies on it when it appends "Android/".
std::string JoinUrl(std::string base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return base + "/" + std::string(path);
}

}  // namespace

std::string LoadThemeAssetBundle::_urlStorage() {
  return JoinUrl(TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL, ThemesPath);
}

// The object's name is part of the key, so loaders on differently named objects keep separate
// hashes. Renaming the object, or changing the prefix, leaves the hash stored so far unfound.
std::string LoadThemeAssetBundle::HashKey() const { return HashKeyPrefix + gameObject()->name(); }

// Built afresh from the storage address each time, so a second theme does not pile onto the first.
std::string LoadThemeAssetBundle::UrlOf(const std::string& name) const { return _urlStorage() + "Android/" + name; }

// Both fields must be set before DownloadData, because the coroutine takes no arguments and reads
// them from the object.
void LoadThemeAssetBundle::SetupBundle(const std::string& name, bool showProgress) {
  _showProgress = showProgress;
  _url = UrlOf(name);
  DownloadData();
}

// The manifest request starts without waiting for the bundle; both build on the _url that
// SetupBundle has just set.
void LoadThemeAssetBundle::SetupTheme(const std::string& name) {
  SetupBundle(name, false);
  DownloadManifest();
}

void LoadThemeAssetBundle::DownloadData() { StartCoroutine(Download(), "theme download"); }

void LoadThemeAssetBundle::DownloadFromCache(const std::string& name) {
  _url = UrlOf(name);
  StartCoroutine(LoadFromCache(), "theme from cache");
}

void LoadThemeAssetBundle::DownloadManifest() { StartCoroutine(ReadManifest(), "theme manifest"); }

// A missing entry and one that does not parse both give the default hash, so callers need no error
// path.
engine::Hash128 LoadThemeAssetBundle::GetHash() const {
  if (!engine::PlayerPrefs::HasKey(HashKey())) return {};
  return engine::Hash128::Parse(engine::PlayerPrefs::GetString(HashKey())).value_or(engine::Hash128{});
}

// Parses before writing, so an invalid text leaves the earlier hash in place.
void LoadThemeAssetBundle::SetHash(const std::string& stringHash) {
  auto hash = engine::Hash128::Parse(stringHash);
  if (!hash) {
    engine::Debug::Log("Hash is not valid " + stringHash);
    return;
  }
  engine::PlayerPrefs::SetString(HashKey(), hash->ToString());
}

void LoadThemeAssetBundle::SetBundle(const engine::AssetBundleDownload& request) {
  _bundle = request.assetBundle();
  // The stored hash stays the manifest's: it is what the cache knows the bundle by.
  engine::SceneManager::LoadSceneAsync("Vessa");
}

// Expects a fraction from 0 to 1. The cast cuts decimals off, so 0.999 shows "99%" and "100%"
// appears only at 1. Either control may be unset.
void LoadThemeAssetBundle::LoadingProgress(float progress) {
  if (downloadProgressFill) downloadProgressFill->fillAmount = progress;
  if (downloadProgressText) downloadProgressText->text = std::to_string(static_cast<int>(progress * 100)) + "%";
}

engine::Task<void> LoadThemeAssetBundle::Download() {
  engine::AssetBundleDownload request = engine::AssetBundleDownload::Get(_url, GetHash(), 0);
  if (_showProgress && progressLoading) progressLoading->SetActive(true);
  // Polls once a frame instead of awaiting the request, so that the bar can be redrawn while data
  // arrives.
  while (!request.isDone()) {
    if (_showProgress) LoadingProgress(request.progress());
    co_await engine::NextFrame();
  }
  if (!request.error().empty()) {
    engine::Debug::LogError("Download Failed " + request.error());
    // A panel left at a partial value would read as a download still running.
    if (_showProgress && progressLoading) progressLoading->SetActive(false);
    co_return;
  }
  // With the progress display the full bar marks success; without it the restart popup is the only
  // sign the user gets.
  if (_showProgress) {
    LoadingProgress(1);
  } else {
    Popup::PopupEventArgs popup;
    popup.PopupName = "PopupOK";
    popup.Message = "Перезапусти приложение, чтобы тема применилась";
    Popup::PopupManager::ShowPopup(popup);
  }
  // Only the cache is wanted here.
  if (auto bundle = request.assetBundle()) bundle->Unload(false);
}

// Asks with the same kind of address and stored hash as Download, which is how the cached copy is
// matched. On an error _bundle and the object's active state stay as they were.
engine::Task<void> LoadThemeAssetBundle::LoadFromCache() {
  engine::AssetBundleDownload request = engine::AssetBundleDownload::Get(_url, GetHash(), 0);
  co_await request;
  if (!request.error().empty()) {
    engine::Debug::LogError("Download Failed " + request.error());
    co_return;
  }
  _bundle = request.assetBundle();
  gameObject()->SetActive(true);
}

engine::Task<void> LoadThemeAssetBundle::ReadManifest() {
  engine::WebRequest request = engine::WebRequest::Get(_url + ".manifest");
  request.SetTimeout(5);
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();
  // Read before the result is checked because the text is logged at the end in every case; without
  // a handler it is empty.
  const std::string text = request.downloadHandler() ? request.downloadHandler()->text() : std::string();
  // Only a successful answer that contains a hash reaches SetHash. The other two outcomes are
  // logged and leave the stored hash and _checkManifest alone.
  if (request.result() != engine::WebRequestResult::Success) {
    engine::Debug::LogError(request.error());
  } else if (auto hash = TesmarGroup::Bundles::ManifestHash(text)) {
    SetHash(*hash);
    _checkManifest = true;
  } else {
    engine::Debug::LogError("The manifest of " + _url + " has no hash on its sixth line; the stored hash stays");
  }
  engine::Debug::Log(text);
}

}  // namespace TesmarGroup::Utiles

namespace {

using TesmarGroup::Utiles::LoadThemeAssetBundle;
// SetupBundle takes two arguments and is therefore not among the operations; it has to be called
// from code.
const engine::ComponentType& kLoadThemeAssetBundle =
    engine::RegisterComponent<LoadThemeAssetBundle>("TesmarGroup.Utiles.LoadThemeAssetBundle")
        .Field("downloadProgressFill", &LoadThemeAssetBundle::downloadProgressFill)
        .Field("downloadProgressText", &LoadThemeAssetBundle::downloadProgressText)
        .Field("progressLoading", &LoadThemeAssetBundle::progressLoading)
        .Operation("SetupTheme", &LoadThemeAssetBundle::SetupTheme)
        .Operation("DownloadData", &LoadThemeAssetBundle::DownloadData)
        .Operation("DownloadManifest", &LoadThemeAssetBundle::DownloadManifest)
        .Operation("DownloadFromCache", &LoadThemeAssetBundle::DownloadFromCache);

}  // namespace
