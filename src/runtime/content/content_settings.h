#pragma once
// Where addressable content comes from and where its bundles are cached.
#include <string>

namespace runtime {

struct ContentSettings {
  std::string contentBaseUrl;  // the content storage; the catalogue is <base>/addressables/catalog.json
  std::string cacheFolder;     // empty: <persistent data path>/_bundleCache
  int catalogTimeoutSeconds = 10;
  int bundleTimeoutSeconds = 300;
};

void ConfigureContent(ContentSettings settings);
const ContentSettings& contentSettings();
// The folder bundles are cached in now.
std::string BundleCacheFolder();

// Whether bundle downloads by URL are in flight (the cache cannot be cleared meanwhile).
bool BundleDownloadsInFlight();

}  // namespace runtime
