/*
 * Turns a zip bundle, from disk or from memory, into a map of fully read entries, and that map
 * into registered scenes, templates and sprites. Both openers hand the libzip handle to the
 * private static Read, which applies the limits, copies the bytes out and closes the handle, so
 * nothing later touches the zip. CheckContent parses the scene and template entries without
 * registering them, and RegisterContent takes its result; LoadContent runs the two in order.
 * ReadArchiveBundle follows the same path but returns the builders to its caller, and throws where
 * the others return a failure.
 */
#include "runtime/content/content_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace runtime {

namespace {

// Discards instead of closing: the archive is opened read-only, so there are no changes to write
// back.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The size test comes first because the subtraction is unsigned and would wrap for a name shorter
// than the tail.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

json::Result<ContentArchive> ContentArchive::Open(const std::string& path, const ArchiveLimits& limits) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string why = path + ": not a readable bundle: " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return json::Result<ContentArchive>::Failure(why);
  }
  return Read(archive, path, limits);
}

json::Result<ContentArchive> ContentArchive::OpenBytes(const std::string& bytes, const std::string& label,
                                                       const ArchiveLimits& limits) {
  zip_error_t e;
  zip_error_init(&e);
  // The 0 leaves `bytes` with the caller, neither copied nor freed by libzip, so it must outlive
  // the open archive; Read closes the archive before it returns.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &e);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e) : nullptr;
  if (!archive) {
    // A successful zip_open_from_source takes over the source; after a failed one it still has to
    // be freed here.
    if (source) zip_source_free(source);
    std::string why = label + ": not a readable bundle: " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return json::Result<ContentArchive>::Failure(why);
  }
  zip_error_fini(&e);
  return Read(archive, label, limits);
}

json::Result<ContentArchive> ContentArchive::Read(zip_t* opened, const std::string& path, const ArchiveLimits& limits) {
  // Owns the handle from here on, so the early failure returns close it as well.
  std::unique_ptr<zip_t, ZipCloser> archive(opened);
  auto fail = [&](const std::string& why) { return json::Result<ContentArchive>::Failure(path + ": " + why); };
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) return fail("too many entries");
  ContentArchive out;
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      return fail("an entry cannot be read");
    std::string name = st.name;
    // A folder's trailing slash is cut before the check, so "art/" is tested as "art". Folders get
    // no name or bytes in the result but still count toward maxEntries.
    if (EndsWith(name, "/")) {
      if (!IsSafeContentPath(name.substr(0, name.size() - 1))) return fail("the entry name " + name + " is refused");
      continue;
    }
    if (!IsSafeContentPath(name)) return fail("the entry name " + name + " is refused");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return fail("the entry " + name + " is encrypted");
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode: 0xA1FF0000
    // shifts down to 0xA1FF, whose type bits mark a symbolic link.
    if (zip_file_get_external_attributes(archive.get(), i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
        S_ISLNK(attributes >> 16))
      return fail("the entry " + name + " is a link");
    // Judged by the declared size, before a buffer of that size is allocated below. A size equal
    // to the limit passes.
    if (st.size > limits.maxEntryBytes) return fail("the entry " + name + " is too large");
    total += st.size;
    if (total > limits.maxTotalBytes) return fail("the entries are too large together");
    if (out._bytes.count(name)) return fail("the entry " + name + " is there twice");
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), i, 0));
    if (!file) return fail("the entry " + name + " cannot be opened");
    // One byte more than declared: an entry that inflates beyond its size is refused too.
    std::string bytes(static_cast<size_t>(st.size) + 1, '\0');
    const zip_int64_t read = zip_fread(file.get(), bytes.data(), bytes.size());
    // With a declared size of 10 the buffer holds 11: a read of 7 or of 11 bytes is refused, and
    // 10 passes.
    if (read < 0 || static_cast<uint64_t>(read) != st.size) return fail("the entry " + name + " is damaged");
    bytes.resize(static_cast<size_t>(read));
    // The name is copied into the list before the next line moves it into the map; the other order
    // would list an empty name.
    out._names.push_back(name);
    out._bytes.emplace(std::move(name), std::move(bytes));
  }
  return out;
}

std::optional<std::string> ContentArchive::Read(std::string_view entry) const {
  // The map's std::less<> compares with a string_view directly, so no temporary string is built.
  // The caller gets a copy of the bytes.
  auto it = _bytes.find(entry);
  if (it == _bytes.end()) return std::nullopt;
  return it->second;
}

void ContentArchive::RegisterPictures() const {
  for (const std::string& name : _names)
    if (EndsWith(name, ".png"))
      if (engine::SpritePtr sprite = Picture(name)) engine::Resources::RegisterSprite(name, sprite);
}

json::Result<ContentArchive::CheckedFiles> ContentArchive::CheckContent(const std::string& label) const {
  CheckedFiles checked;
  for (const std::string& name : _names) {
    if (!EndsWith(name, ".scene.json") && !EndsWith(name, ".template.json")) continue;
    // Passing `this` lets the file's sprite fields find pictures inside this bundle. The first
    // refused file ends the check.
    auto file = ReadContentFile(label + "/" + name, _bytes.at(name), this);
    if (!file) return json::Status::Failure(file.Error());
    checked.files.push_back(std::move(file.Value()));
    checked.fileNames.push_back(label + "/" + name);
  }
  return checked;
}

json::Result<std::vector<std::string>> ContentArchive::RegisterContent(const CheckedFiles& checked) const {
  const std::vector<ContentFile>& files = checked.files;
  // A full pass of its own before the registering loop, so a missing template in the last file is
  // found while nothing is registered yet. `files` and `fileNames` run in parallel, one name per
  // file.
  for (size_t i = 0; i < files.size(); ++i)
    if (auto uses = CheckTemplateUses(checked.fileNames[i], files[i], files); !uses)
      return json::Status::Failure(uses.Error());
  std::vector<std::string> registered;
  for (const ContentFile& file : files) {
    // The builders run later, so they capture the file by value and do not depend on `checked`
    // staying alive.
    if (file.kind == ContentFile::Kind::Scene)
      engine::SceneManager::RegisterScene(file.name, [file](engine::Scene&) { file.BuildScene(); });
    else
      engine::Resources::Register(
          file.name, [file](engine::GameObject& root) { file.BuildTemplate(root); }, file.rootActive);
    registered.push_back(file.name);
  }
  RegisterPictures();
  return registered;
}

json::Result<std::vector<std::string>> ContentArchive::LoadContent(const std::string& label) const {
  auto checked = CheckContent(label);
  if (!checked) return json::Status::Failure(checked.Error());
  return RegisterContent(*checked);
}

BundleFileContents ReadArchiveBundle(const std::string& path, const std::string& url) {
  auto archive = ContentArchive::Open(path);
  if (!archive) throw std::runtime_error("The bundle " + url + " is refused: " + archive.Error());
  BundleFileContents contents;
  std::vector<ContentFile> files;
  std::vector<std::string> fileNames;
  for (const std::string& name : archive->entries()) {
    if (!EndsWith(name, ".scene.json") && !EndsWith(name, ".template.json")) continue;
    // Dereferencing the read is fine for names from entries(): the name list and the byte map are
    // filled together.
    auto file = ReadContentFile(url + "/" + name, *archive->Read(name), &*archive);
    if (!file) throw std::runtime_error("The bundle " + url + " is refused: " + file.Error());
    files.push_back(std::move(file.Value()));
    fileNames.push_back(url + "/" + name);
  }
  for (size_t i = 0; i < files.size(); ++i)
    if (auto uses = CheckTemplateUses(fileNames[i], files[i], files); !uses)
      throw std::runtime_error("The bundle " + url + " is refused: " + uses.Error());
  for (const ContentFile& checked : files) {
    // A scene named "Menu" is listed as "Scenes/Menu.scene" but its builder is keyed by plain
    // "Menu".
    if (checked.kind == ContentFile::Kind::Scene) {
      contents.scenePaths.push_back("Scenes/" + checked.name + ".scene");
      contents.scenes[checked.name] = [checked](engine::Scene&) { checked.BuildScene(); };
    } else {
      contents.assets.emplace_back(checked.name, [checked](engine::GameObject& root) { checked.BuildTemplate(root); });
    }
  }
  // Reached only after the files have passed, since a refusal above throws first. Unlike the
  // scenes and templates, the pictures go straight into the engine's resources.
  archive->RegisterPictures();
  return contents;
}

}  // namespace runtime
