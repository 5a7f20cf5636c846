#pragma once
// What a downloaded bundle file holds is read by a pluggable reader, so the cache and the
// download know nothing of the file format. The content loader installs the reader of the
// bundle archives; tests install readers of their own. Without a reader no bundle opens.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/asset_bundles.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace runtime {

struct BundleFileContents {
  std::vector<std::string> scenePaths;                                  // e.g. "Assets/Scenes/Vessa.unity"
  std::map<std::string, engine::SceneBuilder> scenes;                   // by scene name; registered on opening
  std::vector<std::pair<std::string, engine::TemplateBuilder>> assets;  // first asset first
};

// Reads the file at `path` (downloaded from `url`). Throws to refuse it; the download then
// fails with the exception's text and the cached copy is deleted.
using BundleReader = std::function<BundleFileContents(const std::string& path, const std::string& url)>;

void SetBundleReader(BundleReader reader);
const BundleReader& bundleReader();

// Opens a bundle file through the installed reader: its scenes are registered, its assets
// become templates named after them. Throws when there is no reader or the reader refuses it.
engine::AssetBundlePtr OpenBundleFile(const std::string& path, const std::string& url, const std::string& name);

}  // namespace runtime
