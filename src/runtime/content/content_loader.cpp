/*
 * Turns content bytes into registered scenes and templates, and wraps PNG bytes as sprites whose
 * size is known before they are decoded. A file goes through ReadContentFile, CheckTemplateUses
 * and Register, which hands the engine a builder holding a copy of the checked file. The
 * single-file loaders run that path once. LoadPackagedContent runs it over a folder in stages:
 * sprites register early, but texts, scenes and templates wait until every file has passed.
 */
#include "runtime/content/content_loader.h"

#include <simdjson.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/ui_views.h"
#include "runtime/content/content_document.h"
#include "runtime/web/image_decoder.h"

namespace fs = std::filesystem;

namespace runtime {

namespace {

namespace dom = simdjson::dom;

// PNG's signature and header chunk give the picture's size.
std::optional<std::pair<int, int>> PngSize(const std::string& bytes) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Eight signature bytes, then the first chunk's 4-byte length and 4-byte type, put the type at
  // offset 12, the width at 16 and the height at 20, so 24 bytes are the least needed.
  if (bytes.size() < 24 ||
      !std::equal(signature, signature + 8, reinterpret_cast<const unsigned char*>(bytes.data())) ||
      bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  // PNG integers are big-endian: bytes 00 00 01 00 give 256. Each byte is widened before its shift
  // so that a high top byte does not overflow a signed int.
  auto be32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  // An empty file inserts nothing, which sets the fail state of `ss` but not of `in`, so it reads
  // as an empty string and succeeds.
  ss << in.rdbuf();
  out = ss.str();
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

bool IsSafeContentPath(std::string_view path) {
  // Windows takes a backslash as a separator that the split on '/' below would not see, and a NUL
  // would end the path early in a C-string file call.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // `<=` gives a trailing slash its own pass: for "a/" the second part starts at 2, the size, and
  // is refused as empty. For "a/b" the next start is 4, past the size of 3, and the loop ends.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> FolderAssets::Read(std::string_view contentPath) const {
  if (!IsSafeContentPath(contentPath)) return std::nullopt;
  const fs::path path = fs::path(_folder) / std::string(contentPath);
  std::error_code ec;
  // is_regular_file follows links, so links are tested for separately. The error_code overloads
  // make a missing file read as absent instead of throwing.
  if (fs::is_symlink(path, ec) || !fs::is_regular_file(path, ec)) return std::nullopt;
  std::string out;
  if (!ReadWhole(path, out)) return std::nullopt;
  return out;
}
json::Status CheckTemplateUses(const std::string& fileName, const ContentFile& file,
                               const std::vector<ContentFile>& batch) {
  for (const ContentFile::TemplateUse& use : file.templateUses) {
    // Tested before the lookups, which could accept it: a template in `batch` finds its own name
    // there, and one loaded again may already be registered.
    if (file.kind == ContentFile::Kind::Template && use.path == file.name)
      return json::Status::Failure(fileName + ": " + use.pointer + ": the template " + use.path + " uses itself");
    const bool inBatch = std::any_of(batch.begin(), batch.end(), [&](const ContentFile& other) {
      return other.kind == ContentFile::Kind::Template && other.name == use.path;
    });
    if (!inBatch && !engine::Resources::Has(use.path))
      return json::Status::Failure(fileName + ": " + use.pointer + ": no template " + use.path);
  }
  return {};
}

namespace {

// The builders capture the file by value, so they do not depend on the caller's ContentFile
// staying alive. The copies share one tree through its shared_ptr.
std::string Register(const ContentFile& checked) {
  if (checked.kind == ContentFile::Kind::Scene)
    engine::SceneManager::RegisterScene(checked.name, [checked](engine::Scene&) { checked.BuildScene(); });
  else
    engine::Resources::Register(
        checked.name, [checked](engine::GameObject& root) { checked.BuildTemplate(root); }, checked.rootActive);
  return checked.name;
}

json::Result<std::string> LoadKind(const std::string& fileName, std::string_view bytes, const AssetSource* assets,
                                   const ContentFile::Kind* kind) {
  auto file = ReadContentFile(fileName, bytes, assets);
  if (!file) return json::Status::Failure(file.Error());
  if (kind && file->kind != *kind)
    return json::Status::Failure(fileName + ": /: expected a " +
                                 (*kind == ContentFile::Kind::Scene ? "scene" : "template") + " file");
  // No batch is passed, so the templates this file uses must already be registered: load them
  // first.
  if (auto uses = CheckTemplateUses(fileName, *file); !uses) return json::Status::Failure(uses.Error());
  return Register(*file);
}

}  // namespace

engine::SpritePtr LazyPngSprite(std::string name, std::string png) {
  // The size has to be read before `png` is moved into the lambda below.
  auto size = PngSize(png);
  if (!size) return nullptr;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->rect = {0, 0, static_cast<float>(size->first), static_cast<float>(size->second)};
  // Decoded when drawn: a bundle's pictures have no file to be drawn from, and loading stays fast.
  sprite->lazyTexture = std::make_shared<engine::LazyTexture>([name, png = std::move(png)] {
    std::string error;
    auto texture = runtime::web::DecodeImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, error);
    // A good header does not prove good pixel data, so damage may first show here, when the
    // texture is asked for.
    if (!texture) engine::Debug::LogWarning("Cannot decode the picture " + name + ": " + error);
    return texture;
  });
  // Moved last, because the lambda above copies `name` for its warning.
  sprite->name = std::move(name);
  return sprite;
}

engine::SpritePtr AssetSource::Picture(std::string_view contentPath) const {
  if (!IsSafeContentPath(contentPath)) return nullptr;
  // Held through the read as well, so that two threads asking for one path cannot each make a
  // sprite for it.
  std::lock_guard lock(_pictures->lock);
  if (auto it = _pictures->byPath.find(contentPath); it != _pictures->byPath.end()) return it->second;
  auto bytes = Read(contentPath);
  engine::SpritePtr sprite = bytes ? LazyPngSprite(std::string(contentPath), std::move(*bytes)) : nullptr;
  // A null is stored too: a path that was absent or no PNG is not read again and stays null for
  // this source, even if the file appears later.
  _pictures->byPath.emplace(std::string(contentPath), sprite);
  return sprite;
}

json::Result<std::string> LoadContentFile(const std::string& fileName, std::string_view bytes,
                                          const AssetSource* assets) {
  return LoadKind(fileName, bytes, assets, nullptr);
}

json::Result<std::string> LoadSceneFile(const std::string& fileName, std::string_view bytes,
                                        const AssetSource* assets) {
  const auto kind = ContentFile::Kind::Scene;
  return LoadKind(fileName, bytes, assets, &kind);
}

json::Result<std::string> LoadTemplateFile(const std::string& fileName, std::string_view bytes,
                                           const AssetSource* assets) {
  const auto kind = ContentFile::Kind::Template;
  return LoadKind(fileName, bytes, assets, &kind);
}

json::Status LoadPackagedContent(const std::string& folder) {
  static constexpr std::string_view kDataAsset = ".asset.json";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return json::Status::Failure(folder + ": not a content folder");
  // Neither this step nor the sprites registered below are undone here when a later file is
  // refused.
  if (!ui::LoadContentFolder(folder))
    return json::Status::Failure(folder + ": the popup database or navigation is unreadable");
  std::vector<fs::path> files, pictures;
  // Advancing with `ec` makes a directory error end the walk instead of throwing; the test after
  // the loop turns it into a failure.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    auto endsWith = [&](std::string_view s) {
      return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (it->is_regular_file() && (endsWith(".scene.json") || endsWith(".template.json") || endsWith(kDataAsset)))
      files.push_back(it->path());
    if (it->is_regular_file() && endsWith(".png")) pictures.push_back(it->path());
  }
  if (ec) return json::Status::Failure(folder + ": " + ec.message());
  // Directory order is unspecified. Sorting fixes which faulty file is reported first and the
  // order of registration.
  std::sort(files.begin(), files.end());
  FolderAssets assets(folder);
  // Data assets name pictures by content path; a file that is no PNG is left out. The scene and
  // template files below share these sprites, so each picture decodes once.
  for (const fs::path& path : pictures) {
    // generic_string writes '/' on every platform, as IsSafeContentPath requires.
    const std::string relative = path.lexically_relative(folder).generic_string();
    if (engine::SpritePtr sprite = assets.Picture(relative)) engine::Resources::RegisterSprite(relative, sprite);
  }
  // Every file is checked before any registers, so that scenes may use templates of any folder.
  std::vector<ContentFile> checked;
  // Runs parallel to `checked`: entry i names checked[i] in errors.
  std::vector<std::string> checkedNames;
  std::vector<std::pair<std::string, std::string>> texts;
  for (const fs::path& path : files) {
    std::string bytes;
    const std::string relative = path.lexically_relative(folder).string();
    if (!ReadWhole(path, bytes)) return json::Status::Failure(relative + ": unreadable");
    if (const std::string name = path.filename().string(); name.ends_with(kDataAsset)) {
      // Its readers take it as text by name; only well-formed JSON is kept.
      dom::element parsed;
      // get() returns an error code, so true means the parse failed, and the short circuit then
      // leaves `parsed` unread.
      if (ParseDocument(bytes).get(parsed) || !parsed.is_object())
        return json::Status::Failure(relative + ": /: not a JSON object");
      // Folders play no part in the name: "data/shop.asset.json" has the file name
      // "shop.asset.json", 15 characters, and dropping the suffix's 11 leaves "shop".
      texts.emplace_back(name.substr(0, name.size() - kDataAsset.size()), std::move(bytes));
      continue;
    }
    auto file = ReadContentFile(relative, bytes, &assets);
    if (!file) return json::Status::Failure(file.Error());
    checked.push_back(std::move(file.Value()));
    checkedNames.push_back(relative);
  }
  for (size_t i = 0; i < checked.size(); ++i)
    if (auto uses = CheckTemplateUses(checkedNames[i], checked[i], checked); !uses)
      return json::Status::Failure(uses.Error());
  // No failure is returned from here on, so a refused file leaves all texts, scenes and templates
  // of the folder unregistered.
  for (auto& [name, text] : texts) engine::Resources::RegisterText(name, std::move(text));
  for (const ContentFile& file : checked) Register(file);
  return {};
}

}  // namespace runtime
