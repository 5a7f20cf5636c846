#pragma once
// Scenes and templates from design-time content files (format: content/README.md). A file is
// checked as a whole first (types, fields, values, references, pictures) and refused with one
// error naming the file and the JSON pointer of the first fault; only a file that passes is ever
// built, so no scene or template is half-made. A checked file builds any number of times.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"
#include "platform/json/result.h"

namespace runtime {

// Where a file's pictures and audio come from: the packaged folder, or a bundle's entries.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The bytes at a content path ("sprites/eye.png"), or nothing.
  virtual std::optional<std::string> Read(std::string_view contentPath) const = 0;
  // The PNG at a safe content path as a sprite of its size, whose pixels decode when first
  // asked for; null when absent or no PNG. Every file of this source shares one per path.
  engine::SpritePtr Picture(std::string_view contentPath) const;

 private:
  struct Pictures {
    std::mutex lock;
    std::map<std::string, engine::SpritePtr, std::less<>> byPath;
  };
  // Shared by copies: they read the same bytes.
  std::shared_ptr<Pictures> _pictures = std::make_shared<Pictures>();
};

// A sprite of a PNG's size that decodes `png` when its pixels are first asked for; null when
// `png` is no PNG.
engine::SpritePtr LazyPngSprite(std::string name, std::string png);

// Files under a folder; paths that climb out of it ("..", absolute) read as absent.
class FolderAssets final : public AssetSource {
 public:
  explicit FolderAssets(std::string folder) : _folder(std::move(folder)) {}
  std::optional<std::string> Read(std::string_view contentPath) const override;

 private:
  std::string _folder;
};

// A content path that stays inside its root: relative, no "..", no empty or "." parts.
bool IsSafeContentPath(std::string_view path);

class ContentTree;

struct ContentFile {
  enum class Kind { Scene, Template };
  Kind kind = Kind::Scene;
  std::string name;  // the scene's name, or the template's resource path
  bool rootActive = true;
  std::shared_ptr<const ContentTree> tree;
  // The templates its objects are instances of, with the JSON pointer of each use.
  struct TemplateUse {
    std::string path;
    std::string pointer;
  };
  std::vector<TemplateUse> templateUses;

  // Builds the scene's root objects into the scene being loaded (a scene builder's work).
  void BuildScene() const;
  // Builds a template's objects under (and onto) `root` (a template builder's work).
  void BuildTemplate(engine::GameObject& root) const;
  // Builds a scene's root objects as children of `parent`: a scene looked at without loading it.
  void BuildUnder(engine::GameObject& parent) const;
};

// Checks a scene or template file. `fileName` names it in errors; `assets` may be null when
// the file names no picture.
json::Result<ContentFile> ReadContentFile(const std::string& fileName, std::string_view bytes,
                                          const AssetSource* assets);

// The templates `file` uses must be loaded or among `batch` (files registered with it); the
// first missing one refuses it. A template may not use itself.
json::Status CheckTemplateUses(const std::string& fileName, const ContentFile& file,
                               const std::vector<ContentFile>& batch = {});

// Checks the file and registers it: a scene with engine::SceneManager, a template with
// engine::Resources. Returns the scene name or template path; nothing is registered on failure.
json::Result<std::string> LoadSceneFile(const std::string& fileName, std::string_view bytes, const AssetSource* assets);
json::Result<std::string> LoadTemplateFile(const std::string& fileName, std::string_view bytes,
                                           const AssetSource* assets);
// Either kind, as the file says.
json::Result<std::string> LoadContentFile(const std::string& fileName, std::string_view bytes,
                                          const AssetSource* assets);

// The packaged resources: the popup database and navigation, then every "*.scene.json" and
// "*.template.json" under the folder (in path order), and every data asset "NAME.asset.json" as
// the text asset NAME (engine::Resources::LoadText). Stops at the first refused file.
json::Status LoadPackagedContent(const std::string& folder);

}  // namespace runtime
