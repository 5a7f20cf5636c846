/*
 * Wraps the content system's size query, download and template load as coroutines that take a
 * game's code. The cache check awaits a size, the download polls its handle and reports through
 * callbacks, and the scene load awaits a template and wraps it in a CustomScene. Both loading
 * functions read what they need from the handle before they release it.
 */
#include "app/games/game_content.h"

#include <cstdio>

#include "TesmarGroup.PrefabScenes/prefab_scene.h"
#include "platform/content.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::GameModule {

namespace {
// Dividing as a double keeps the fraction: 1572864 bytes give "1.50".
std::string Mebibytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bytes) / 1024 / 1024);
  return text;
}
}  // namespace

engine::Task<bool> AddressablesCheckCache(std::string code) {
  int64_t size = -1;
  try {
    size = co_await content::Addressables::GetDownloadSizeAsync(code);
  } catch (const std::exception& e) {
    engine::Debug::LogError("Game " + code + " download size is unknown: " + e.what());
    co_return false;
  }
  engine::Debug::Log("Game " + code + " need download " + std::to_string(size));
  // With 2048 bytes left the result is false; only exactly 0 counts as cached.
  co_return size == 0;
}

// The parameters are taken by value because the coroutine still uses them after its waits, when
// the caller's own strings and functions may be gone.
engine::Task<void> LoadAddressableBundle(std::string code, std::function<void(bool)> callback,
                                         std::function<void(float)> progressor) {
  content::AsyncOperationHandle handle;
  try {
    handle = content::Addressables::DownloadDependenciesAsync(code);
  } catch (const std::exception& e) {
    engine::Debug::LogError("Game " + code + " was not downloaded: " + e.what());
    if (callback) callback(false);
    co_return;
  }
  while (!handle.IsDone()) {
    const content::DownloadStatus status = handle.GetDownloadStatus();
    engine::Debug::Log(Mebibytes(status.downloadedBytes) + " " + Mebibytes(status.totalBytes));
    // A total of 0 is reported as 0 instead of being divided by; 50 of 200 bytes gives 0.25.
    const float fraction = status.totalBytes ? static_cast<float>(status.downloadedBytes) / status.totalBytes : 0.0f;
    if (progressor) progressor(fraction);
    co_await engine::WaitForSecondsRealtime(0.1);
  }
  // A finished download is not a successful one: a failure leaves the game to download again.
  const bool succeeded = handle.Status() == content::AsyncOperationStatus::Succeeded;
  const std::string error = handle.Error();
  content::Addressables::Release(handle);
  if (succeeded) {
    // The loop can end without a poll that saw the full size, so the final 1 is sent here, ahead
    // of the callback.
    if (progressor) progressor(1);
    engine::Debug::Log("Game " + code + " was downloaded");
  } else {
    engine::Debug::LogError("Game " + code + " was not downloaded: " + error);
  }
  if (callback) callback(succeeded);
}

engine::Task<CustomScenePtr> LoadGameScene(std::string code, std::string gameName) {
  content::AssetOperationHandle load = content::Addressables::LoadAssetAsync(code);
  co_await load;
  engine::TemplatePtr prefab = load.Result();
  // A successful status with an empty result still counts as not loaded.
  const bool loaded = load.Status() == content::AsyncOperationStatus::Succeeded && prefab;
  const std::string error = load.Error();
  content::Addressables::Release(load);
  if (!loaded) {
    // Never a scene built from nothing: the screen stays as it is.
    engine::Debug::LogError("Game " + code + " could not be opened: " + error);
    co_return nullptr;
  }
  co_return std::make_shared<CustomScene>(gameName, TesmarGroup::PrefabScenes::PrefabScene::EnsureOnRootOf(prefab));
}

}  // namespace TesmarGroup::GameModule
