#pragma once
// A bundle: a zip archive of content files (scenes, templates) and their assets (PNG, MP3).
// A bundle is data, never code: opening refuses entries whose names climb out of the bundle
// ("..", absolute paths, backslashes), links, encrypted entries, and entries or totals beyond
// the limits, and reads every entry whole so that a damaged archive is refused at once.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/result.h"
#include "runtime/content/asset_bundle_reader.h"
#include "runtime/content/content_loader.h"

struct zip;

namespace runtime {

struct ArchiveLimits {
  uint64_t maxEntryBytes = 32ull << 20;
  uint64_t maxTotalBytes = 128ull << 20;
  size_t maxEntries = 4096;
};

class ContentArchive final : public AssetSource {
 public:
  static json::Result<ContentArchive> Open(const std::string& path, const ArchiveLimits& limits = {});
  // The same from bytes in memory; `label` names the bundle in errors.
  static json::Result<ContentArchive> OpenBytes(const std::string& bytes, const std::string& label,
                                                const ArchiveLimits& limits = {});

  // Entry names in archive order (folders left out).
  const std::vector<std::string>& entries() const { return _names; }
  std::optional<std::string> Read(std::string_view entry) const override;

  // Checks every scene and template file of the bundle ("*.scene.json", "*.template.json"), then
  // registers them all; one refused file refuses the bundle and nothing is registered. Returns
  // the scene names and template paths registered. `label` names the bundle in errors.
  json::Result<std::vector<std::string>> LoadContent(const std::string& label) const;

  // LoadContent in two steps. Checking a file depends only on its bytes and on the component
  // types, so it may happen ahead; whether the templates it uses exist is asked when it
  // registers, against what is registered then.
  struct CheckedFiles {
    std::vector<ContentFile> files;
    std::vector<std::string> fileNames;  // as errors name them
  };
  json::Result<CheckedFiles> CheckContent(const std::string& label) const;
  json::Result<std::vector<std::string>> RegisterContent(const CheckedFiles& checked) const;
  // Its PNG entries become sprites by content path (engine::Resources::LoadSprite), for the
  // records that name them; the bundle's files share them.
  void RegisterPictures() const;

 private:
  // Reads and checks every entry of an opened archive, and closes it.
  static json::Result<ContentArchive> Read(struct zip* archive, const std::string& label, const ArchiveLimits& limits);
  std::vector<std::string> _names;
  std::map<std::string, std::string, std::less<>> _bytes;
};

// The bundle reader of the asset bundles (runtime::SetBundleReader): a bundle file is a content
// archive; its scene files become its scenes (listed as "Scenes/NAME.scene") and its template
// files its assets, by template path, and its pictures sprites by path. Throws to refuse a damaged or unsafe bundle.
BundleFileContents ReadArchiveBundle(const std::string& path, const std::string& url);

// The addressable bundle `name` from the bundle cache, checked again against the loaded
// catalogue (size and MD5) and opened; why not when it is not cached or not intact.
json::Result<ContentArchive> OpenCachedBundle(const std::string& name);

}  // namespace runtime
