#pragma once
// Downloads a visual theme kept as a bundle on the content storage into the bundle cache, keeps
// the hash of its manifest so the cached copy is reused, shows the progress or asks for a
// restart, and can later open the theme from the cache.
#include <string>

#include "TesmarGroup.Utility/singleton.h"
#include "platform/asset_bundles.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Utiles {

class LoadThemeAssetBundle : public Singleton<LoadThemeAssetBundle> {
 public:
  static constexpr const char* HashKeyPrefix = "HashBunle ";
  static constexpr const char* ThemesPath = "vessa/MobileApp/Bundles/";

  // The content storage base URL joined with ThemesPath by one "/".
  static std::string _urlStorage();

  engine::Handle<engine::Image> downloadProgressFill;
  engine::Handle<engine::Text> downloadProgressText;
  engine::Handle<engine::GameObject> progressLoading;

  void SetupBundle(const std::string& name, bool showProgress);
  // For a theme button (design-time events pass one argument): the download with the restart
  // popup, then the manifest's hash.
  void SetupTheme(const std::string& name);
  void DownloadData();
  void DownloadFromCache(const std::string& name);
  void DownloadManifest();

  engine::Hash128 GetHash() const;
  void SetHash(const std::string& stringHash);
  void SetBundle(const engine::AssetBundleDownload& request);
  void LoadingProgress(float progress);

  const std::string& url() const { return _url; }
  const engine::AssetBundlePtr& bundle() const { return _bundle; }
  bool checkManifest() const { return _checkManifest; }

 private:
  std::string HashKey() const;
  std::string UrlOf(const std::string& name) const;
  engine::Task<void> Download();
  engine::Task<void> LoadFromCache();
  engine::Task<void> ReadManifest();

  std::string _url = _urlStorage();
  engine::AssetBundlePtr _bundle;
  bool _checkManifest = false;
  bool _showProgress = false;
};

}  // namespace TesmarGroup::Utiles
