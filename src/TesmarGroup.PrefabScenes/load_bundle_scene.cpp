/*
 * Downloads a bundle, or takes it from the cache, and opens the first scene it lists. The steps
 * depend on each other: the cache must be ready before the request, the bundle must be open when
 * the scene load starts, and it is released a frame later.
 */
#include "TesmarGroup.PrefabScenes/load_bundle_scene.h"

#include "platform/asset_bundles.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene.h"

namespace {
// "Assets/Scenes/Shop.unity" gives "Shop". Without a slash the whole string is the name, since
// npos + 1 wraps to 0, and a leading dot is not taken for an extension.
std::string FileNameWithoutExtension(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}
}  // namespace

void LoadBundleScene::LoadAndOpen() { Open(url).Forget("load bundle scene " + url); }

// Static, with its own copy of the URL, so nothing here touches the component once it is gone.
engine::Task<void> LoadBundleScene::Open(std::string url) {
  while (!engine::BundleCache::ready()) co_await engine::NextFrame();
  engine::AssetBundleDownload download = engine::AssetBundleDownload::LoadFromCacheOrDownload(url, 1);
  co_await download;
  if (!download.error().empty()) {
    engine::Debug::LogError(download.error());
    co_return;
  }
  engine::AssetBundlePtr bundle = download.assetBundle();
  // A missing bundle is treated like one without scenes, so the check below covers both.
  std::vector<std::string> paths = bundle ? bundle->GetAllScenePaths() : std::vector<std::string>{};
  if (paths.empty()) {
    engine::Debug::LogError("The bundle " + url + " holds no scene");
    if (bundle) bundle->Unload(false);
    co_return;
  }
  engine::Debug::Log(paths.front());
  engine::SceneManager::LoadSceneAsync(FileNameWithoutExtension(paths.front()));
  co_await engine::NextFrame();
  // Passing false closes the bundle but keeps the objects already loaded from it.
  bundle->Unload(false);
}

namespace {

const engine::ComponentType& kLoadBundleScene = engine::RegisterComponent<LoadBundleScene>("LoadBundleScene")
                                                    .Field("url", &LoadBundleScene::url)
                                                    .Operation("LoadAndOpen", &LoadBundleScene::LoadAndOpen);

}  // namespace
