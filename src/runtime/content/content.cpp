/*
 * Loads scenes and assets by key from bundles that a JSON catalogue lists, keeping the bundle
 * files in a cache on disk. A request returns a handle at once, while a coroutine behind it loads
 * the catalogue if needed, fetches the key's uncached bundles one after another and then opens
 * them. Those coroutines share one ContentState, so that a single catalogue request and a single
 * fetch per bundle name serve everyone who waits, frame by frame. A bundle enters the cache index
 * only after its size and MD5 match the catalogue, and loading a scene checks them again. Settings
 * come first: ConfigureContent sets the base URL and cache folder and discards the loaded
 * catalogue.
 */
#include "platform/content.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/crypto.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"
#include "platform/web.h"
#include "runtime/content/asset_bundle_reader.h"
#include "runtime/content/content_archive.h"
#include "runtime/content/content_settings.h"

namespace fs = std::filesystem;

namespace runtime {

namespace {

struct BundleInfo {
  std::string file;  // relative to <base>/addressables/
  uint64_t size = 0;
  // MD5 in hex. CheckBundleFile ignores letter case, but IsCached compares the text as it stands,
  // so a catalogue that changes only the case causes a new download.
  std::string hash;
};

// The order of the bundles counts: loading an asset goes through them from the front and stops at
// the first that yields it. An empty scene means that the key cannot be loaded as a scene; an
// empty asset stands for the first asset found.
struct KeyInfo {
  std::vector<std::string> bundles;
  std::string scene;
  std::string asset;
};

// ParseCatalog refuses a key that names an unknown bundle, which is why other code looks bundles
// up with at() and no check.
struct Catalog {
  std::map<std::string, KeyInfo> keys;
  std::map<std::string, BundleInfo> bundles;
};

// The state of the cached file when it was stored. A newer catalogue may list another hash for the
// same name, and the file then counts as not cached.
struct CachedBundle {
  std::string hash;
  std::string file;  // inside the cache folder
  uint64_t size = 0;
};

// One fetch of one bundle, shared by every operation that needs it meanwhile.
struct BundleFetch {
  // Set last, after ok and error. Waiters read those two only once this is true.
  bool done = false;
  bool ok = false;
  std::string error;
  uint64_t downloaded = 0;
};

struct ContentState {
  ContentSettings settings;
  // Empty until loaded, and emptied again by ConfigureContent and ClearResourceLocators, possibly
  // while a coroutine waits. Take copies of what is needed after a co_await, not references.
  std::optional<Catalog> catalog;
  bool loadingCatalog = false;
  bool catalogAbandoned = false;  // the last load's routine was stopped before its answer
  // Kept for callers who waited on somebody else's failed load, so that they can throw the same
  // text.
  std::string catalogError;
  int catalogGeneration = 0;
  std::map<std::string, std::shared_ptr<BundleFetch>> inFlight;
  // Bundles of scenes, opened and checked once downloaded, while the start-up still waits for
  // its downloads: the scene's load then only registers them. Each is used once, by its bytes.
  struct CheckedBundle {
    std::string hash;  // the catalogue's, which these bytes matched
    // The full bytes stay in memory, because the file read later is compared with them instead of
    // being hashed again.
    std::string bytes;
    ContentArchive archive;
    ContentArchive::CheckedFiles checked;
  };
  std::map<std::string, CheckedBundle> checkedAhead;
  // Instances made by key, each with the load it came from.
  std::vector<std::pair<engine::Handle<engine::GameObject>, content::AssetOperationHandle>> instances;
};

ContentState& S() { return engine::ProcessState::Of<ContentState>(); }

// A loading routine stopped with its owner (disabled or destroyed) never reaches its answer:
// its frame is destroyed instead, and this lets the next caller load the catalogue.
struct CatalogLoad {
  int generation;
  bool finished = false;
  // Also runs when the frame is destroyed in the middle of a wait. A load that got its answer has
  // set finished and clears the flag itself; one from another generation must leave the current
  // flags alone.
  ~CatalogLoad() {
    if (finished || generation != S().catalogGeneration) return;
    S().loadingCatalog = false;
    S().catalogAbandoned = true;
  }
};

std::string AddressablesUrl() { return S().settings.contentBaseUrl + "/addressables/"; }

// One bad entry refuses the whole catalogue by exception, which InitializeAsync turns into
// catalogError. A missing "bundles" or "keys" section counts as empty, but a bundle without file,
// size or hash throws.
Catalog ParseCatalog(const std::string& text) {
  nlohmann::json root = nlohmann::json::parse(text);  // throws on malformed text
  if (!root.is_object()) throw content::ContentException("The content catalogue is not a JSON object");
  Catalog catalog;
  // Both sections are kept in locals because items() only refers to its JSON value; looping over
  // the temporary from value() would leave it dangling.
  const nlohmann::json bundles = root.value("bundles", nlohmann::json::object());
  const nlohmann::json keys = root.value("keys", nlohmann::json::object());
  for (auto& [name, b] : bundles.items()) {
    BundleInfo info;
    info.file = b.at("file").get<std::string>();
    info.size = b.at("size").get<uint64_t>();
    info.hash = b.at("hash").get<std::string>();
    // The name becomes part of a URL. Any ".." is refused, even inside a name such as "a..b".
    if (info.file.empty() || info.file.find("..") != std::string::npos)
      throw content::ContentException("The content catalogue names a bad bundle file for " + name);
    catalog.bundles.emplace(name, std::move(info));
  }
  for (auto& [name, k] : keys.items()) {
    KeyInfo info;
    info.bundles = k.value("bundles", std::vector<std::string>{});
    info.scene = k.value("scene", std::string());
    info.asset = k.value("asset", std::string());
    // Works only because the bundles were parsed first.
    for (auto& bundle : info.bundles)
      if (!catalog.bundles.count(bundle))
        throw content::ContentException("The content catalogue's key " + name + " names an unknown bundle " + bundle);
    catalog.keys.emplace(name, std::move(info));
  }
  return catalog;
}

// ---- cache index ----

fs::path IndexPath() { return fs::path(BundleCacheFolder()) / "index.json"; }

// Returns a fresh copy from disk. Callers change it and write it back with no co_await in between,
// and that must stay so: an update made by another coroutine during a wait would be overwritten.
std::map<std::string, CachedBundle> ReadIndex() {
  std::map<std::string, CachedBundle> index;
  std::ifstream in(IndexPath());
  if (!in) return index;
  try {
    nlohmann::json root = nlohmann::json::parse(in);
    for (auto& [name, b] : root.at("bundles").items())
      index[name] =
          CachedBundle{b.at("hash").get<std::string>(), b.at("file").get<std::string>(), b.at("size").get<uint64_t>()};
  } catch (const std::exception& e) {
    // A damaged index only costs downloads again.
    engine::Debug::LogWarning(std::string("Bundle cache index unreadable, starting empty: ") + e.what());
    index.clear();
  }
  return index;
}

// Replaces the index by renaming a synced temporary file, so a failure on the way leaves the
// former index readable. Throws on failure, also when the folder cannot be created.
void WriteIndex(const std::map<std::string, CachedBundle>& index) {
  nlohmann::json bundles = nlohmann::json::object();
  for (auto& [name, b] : index) bundles[name] = {{"hash", b.hash}, {"file", b.file}, {"size", b.size}};
  const std::string text = nlohmann::json{{"bundles", bundles}}.dump(1);
  const fs::path path = IndexPath();
  fs::create_directories(path.parent_path());
  const fs::path temp = path.string() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw content::ContentException("Cannot write the bundle cache index");
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // sync and close come before "&& ok" so that they run after a failed write too, and the
  // descriptor is closed in every case.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    throw content::ContentException("Cannot write the bundle cache index");
  }
}

// A cheap test without hashing: the catalogue's hash must equal the one stored in the index, and
// the file must have the stored size. Damage that keeps the size is found later, by
// CheckBundleFile.
bool IsCached(const std::string& name, const BundleInfo& info, const std::map<std::string, CachedBundle>& index) {
  auto it = index.find(name);
  if (it == index.end() || it->second.hash != info.hash) return false;
  std::error_code ec;
  const fs::path file = fs::path(BundleCacheFolder()) / it->second.file;
  return fs::is_regular_file(file, ec) && fs::file_size(file, ec) == it->second.size;
}

// Makes a file name part from free text: "ui/main menu" becomes "ui_main_menu". Slashes are
// replaced, so the result cannot name a subfolder, and it is cut to 80 characters.
std::string SafeName(std::string_view text) {
  std::string out;
  for (char c : text) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out.substr(0, 80);
}

// The whole file in one read of its known size; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const fs::path& path, uint64_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One byte more than the size stat gave means the file grew meanwhile: not what was checked.
  if (static_cast<uint64_t>(in.gcount()) != size || in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
  return bytes;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Bytes that equal ones which matched this very hash already.
bool AlreadyChecked(const ContentState::CheckedBundle* checked, const BundleInfo& info, const std::string& bytes) {
  // The hash is compared as well as the bytes because a catalogue loaded since may list another
  // one for this name. The stored hash is in lower case already. With nothing checked ahead the
  // answer is false.
  return checked && checked->hash == Lower(info.hash) && checked->bytes == bytes;
}

// A bundle file is what the catalogue says: its size and MD5; its bytes, else why not. The
// bytes are the ones hashed, so whoever opens them opens what was checked. Bytes that
// `checkedAs` holds, checked against this hash before, are not hashed again.
json::Result<std::string> CheckBundleFile(const std::string& name, const BundleInfo& info, const fs::path& path,
                                          const ContentState::CheckedBundle* checkedAs = nullptr) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // The size is tested first, so a truncated file is refused without being read or hashed. When
  // the size cannot be found, the message reports 0 bytes.
  if (ec || size != info.size)
    return json::Status::Failure("Bundle " + name + " has " + std::to_string(ec ? 0 : size) +
                                 " bytes, the catalogue says " + std::to_string(info.size));
  auto bytes = ReadFileBytes(path, size);
  if (!bytes) return json::Status::Failure("Bundle " + name + " cannot be read");
  if (!AlreadyChecked(checkedAs, info, *bytes) &&
      crypto::ToHex(crypto::Md5(crypto::AsBytes(*bytes))) != Lower(info.hash))
    return json::Status::Failure("Bundle " + name + " does not match its MD5 hash in the catalogue");
  return std::move(*bytes);
}

// The file checked again and opened as a safe archive from the same bytes; else why not.
json::Result<ContentArchive> VerifyBundle(const std::string& name, const BundleInfo& info, const fs::path& path) {
  auto bytes = CheckBundleFile(name, info, path);
  if (!bytes) return json::Status::Failure(bytes.Error());
  auto archive = ContentArchive::OpenBytes(*bytes, path.string());
  if (!archive) return json::Status::Failure("Bundle " + name + " is refused: " + archive.Error());
  return archive;
}

// Forgets a cached bundle that failed its checks, file and index entry.
void DropCached(const std::string& name) {
  std::error_code ec;
  auto index = ReadIndex();
  auto it = index.find(name);
  if (it == index.end()) return;
  fs::remove(fs::path(BundleCacheFolder()) / it->second.file, ec);
  index.erase(it);
  try {
    WriteIndex(index);
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
}

// Registers the scenes and templates of the key's cached bundles, checking each bundle again:
// a bundle changed or damaged in the cache is dropped from it and the load fails.
void LoadBundleContent(const KeyInfo& key) {
  auto index = ReadIndex();
  for (const std::string& name : key.bundles) {
    // The reference into the catalogue holds because this function never suspends.
    const BundleInfo& info = S().catalog->bundles.at(name);
    auto cached = index.find(name);
    if (cached == index.end()) throw content::ContentException("Bundle " + name + " is not cached");
    const fs::path path = fs::path(BundleCacheFolder()) / cached->second.file;
    // Taken out of the map whether it matches or not, so its memory is freed after this bundle. A
    // second load of the same scene hashes and opens the file anew.
    auto ahead = S().checkedAhead.extract(name);
    auto bytes = CheckBundleFile(name, info, path, ahead ? &ahead.mapped() : nullptr);
    if (!bytes) {
      DropCached(name);
      throw content::ContentException(bytes.Error());
    }
    // Starts as a failure only to have a value; both branches below assign it.
    json::Result<std::vector<std::string>> loaded = json::Status::Failure("not loaded");
    if (AlreadyChecked(ahead ? &ahead.mapped() : nullptr, info, *bytes)) {
      // The very bytes checked when they came: what opening and checking them again would give.
      loaded = ahead.mapped().archive.RegisterContent(ahead.mapped().checked);
    } else {
      auto archive = ContentArchive::OpenBytes(*bytes, path.string());
      if (!archive) {
        DropCached(name);
        throw content::ContentException("Bundle " + name + " is refused: " + archive.Error());
      }
      loaded = archive->LoadContent(name);
    }
    // Unlike the failures above, a refusal at this point leaves the bundle in the cache.
    if (!loaded) throw content::ContentException("Bundle " + name + " is refused: " + loaded.Error());
  }
}

// A freshly downloaded bundle that some key's scene needs is opened and checked now, so that
// loading the scene later only registers it; one that does not pass is left for that load to
// refuse with its own words.
void CheckAhead(const std::string& name, const BundleInfo& info, std::string bytes, const fs::path& path) {
  // Limited to bundles of scenes because only LoadBundleContent, on the way to a scene, takes
  // entries out of checkedAhead. The bytes of an asset's bundle would just occupy memory.
  const bool ofAScene = std::any_of(S().catalog->keys.begin(), S().catalog->keys.end(), [&](const auto& key) {
    return !key.second.scene.empty() &&
           std::find(key.second.bundles.begin(), key.second.bundles.end(), name) != key.second.bundles.end();
  });
  if (!ofAScene) return;
  auto archive = ContentArchive::OpenBytes(bytes, path.string());
  if (!archive) return;
  auto checked = archive->CheckContent(name);
  if (!checked) return;
  S().checkedAhead.insert_or_assign(
      name, ContentState::CheckedBundle{Lower(info.hash), std::move(bytes), std::move(archive.Value()),
                                        std::move(checked.Value())});
}

// Needs a loaded catalogue and throws InvalidKeyException for an unknown key. The result points
// into the catalogue, so a coroutine that goes on to wait has to copy it.
const KeyInfo& RequireKey(const std::string& key) {
  auto it = S().catalog->keys.find(key);
  if (it == S().catalog->keys.end()) throw content::InvalidKeyException(key);
  return it->second;
}

// ---- operations ----

template <class Base>
class OperationOf : public Base {
 public:
  bool IsDone() const override { return _done; }
  content::AsyncOperationStatus Status() const override { return _status; }
  content::DownloadStatus GetDownloadStatus() const override { return {downloaded, total, _done}; }
  std::string Error() const override { return _error; }

  void Succeed() {
    _done = true;
    _status = content::AsyncOperationStatus::Succeeded;
  }
  void Fail(std::string error) {
    // Logged before the next line moves the text away.
    engine::Debug::LogError(error);
    _error = std::move(error);
    _done = true;
    _status = content::AsyncOperationStatus::Failed;
  }

  // These count only the bundles that had to be fetched. When everything was cached, both stay 0.
  uint64_t downloaded = 0;
  uint64_t total = 0;

 private:
  bool _done = false;
  content::AsyncOperationStatus _status = content::AsyncOperationStatus::None;
  std::string _error;
};

using Operation = OperationOf<content::AsyncOperation>;

class AssetOp : public OperationOf<content::AssetOperation> {
 public:
  engine::TemplatePtr Result() const override { return asset; }
  engine::TemplatePtr asset;
};

// The arguments are taken by value because the fetch runs on by itself: the operation that started
// it may be gone before it ends, while others still wait for it.
engine::Task<void> RunFetch(std::string name, BundleInfo info, std::shared_ptr<BundleFetch> fetch) {
  const int generation = S().catalogGeneration;
  // With name "ui/menu" and hash "9f3c" the file is "ui_menu-9f3c.bundle". A new hash gets a new
  // file, so the version in use is not overwritten during the download.
  const std::string file = SafeName(name) + "-" + SafeName(info.hash) + ".bundle";
  const fs::path path = fs::path(BundleCacheFolder()) / file;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  engine::WebRequest request = engine::WebRequest::Get(AddressablesUrl() + info.file);
  request.SetDownloadFile(path.string());
  request.SetTimeout(S().settings.bundleTimeoutSeconds);
  request.SendWebRequest();
  while (!request.isDone()) {
    fetch->downloaded = request.downloadedBytes();
    co_await engine::NextFrame();
  }
  // Read once more, since bytes may have arrived after the last turn of the loop.
  fetch->downloaded = request.downloadedBytes();
  if (request.result() != engine::WebRequestResult::Success) {
    fetch->error = "Bundle " + name + " could not be downloaded: " + request.error();
  } else if (auto checked = CheckBundleFile(name, info, path); !checked) {
    // What is opened of it (scenes, templates) is checked when it is used.
    fetch->error = checked.Error();
    fs::remove(path, ec);
  } else {
    try {
      auto index = ReadIndex();
      std::string old;
      if (auto it = index.find(name); it != index.end() && it->second.file != file) old = it->second.file;
      index[name] = CachedBundle{info.hash, file, info.size};
      WriteIndex(index);
      // Deleted only after the new index is written. If that write throws, the old index still
      // names a file that exists.
      if (!old.empty()) fs::remove(fs::path(BundleCacheFolder()) / old, ec);
      // Set before CheckAhead, so trouble there does not undo a good download: CacheBundles looks
      // at ok, and the scene's load checks the bundle itself.
      fetch->ok = true;
      // The catalogue may have been discarded during the download, and CheckAhead reads it.
      if (generation == S().catalogGeneration && S().catalog) CheckAhead(name, info, std::move(*checked), path);
    } catch (const std::exception& e) { fetch->error = e.what(); }
  }
  fetch->done = true;
  // Waiters hold their own pointer to the fetch, so removing it from the map does not disturb
  // them.
  if (generation == S().catalogGeneration) S().inFlight.erase(name);
}

// Fetches the key's bundles that are not cached, reporting bytes into `op`.
template <class Op>
engine::Task<void> CacheBundles(KeyInfo key, std::shared_ptr<Op> op) {
  auto index = ReadIndex();
  std::vector<std::pair<std::string, BundleInfo>> pending;
  // A first pass over all bundles fixes the total before any download starts, so progress is
  // measured against a steady number. The infos are copied, as the catalogue may be discarded
  // during the waits.
  for (auto& name : key.bundles) {
    const BundleInfo& info = S().catalog->bundles.at(name);
    if (!IsCached(name, info, index)) {
      pending.emplace_back(name, info);
      op->total += info.size;
    }
  }
  uint64_t finished = 0;
  for (auto& [name, info] : pending) {
    std::shared_ptr<BundleFetch> fetch;
    if (auto it = S().inFlight.find(name); it != S().inFlight.end()) {
      fetch = it->second;
    } else {
      fetch = std::make_shared<BundleFetch>();
      // Entered before RunFetch starts, because RunFetch removes the entry at its end.
      S().inFlight[name] = fetch;
      RunFetch(name, info, fetch).Forget("bundle " + name);
    }
    while (!fetch->done) {
      // With bundles of 100 and 50 bytes, 20 bytes into the second this reports 120 of 150.
      op->downloaded = finished + fetch->downloaded;
      co_await engine::NextFrame();
    }
    // The first failure ends the operation and the remaining bundles are not fetched; those
    // already fetched stay cached.
    if (!fetch->ok) throw content::ContentException(fetch->error);
    finished += info.size;
    op->downloaded = finished;
  }
}

engine::Task<void> RunDownload(std::string key, std::shared_ptr<Operation> op) {
  try {
    co_await content::Addressables::InitializeAsync();
    KeyInfo info = RequireKey(key);
    co_await CacheBundles(std::move(info), op);
    op->Succeed();
  } catch (const std::exception& e) { op->Fail("Download of " + key + " failed: " + e.what()); }
}

engine::Task<void> RunLoadScene(std::string key, engine::LoadSceneMode mode, std::shared_ptr<Operation> op) {
  try {
    co_await content::Addressables::InitializeAsync();
    KeyInfo info = RequireKey(key);
    // Tested before CacheBundles, so a key without a scene costs no download.
    if (info.scene.empty()) throw content::ContentException("The key " + key + " holds no scene");
    co_await CacheBundles(info, op);
    // Must follow CacheBundles, which puts the files in place, and precede HasScene, which can
    // only find scenes that are registered.
    LoadBundleContent(info);
    if (!engine::SceneManager::HasScene(info.scene))
      throw content::ContentException("The scene " + info.scene + " of " + key + " is not known to the application");
    engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync(info.scene, mode);
    while (!load.isDone()) co_await engine::NextFrame();
    op->Succeed();
  } catch (const std::exception& e) { op->Fail("Loading the scene of " + key + " failed: " + e.what()); }
}

engine::Task<void> RunLoadAsset(std::string key, std::shared_ptr<AssetOp> op) {
  try {
    co_await content::Addressables::InitializeAsync();
    KeyInfo info = RequireKey(key);
    co_await CacheBundles(info, op);
    // Read after CacheBundles, whose fetches have changed the index on disk.
    auto index = ReadIndex();
    for (auto& name : info.bundles) {
      auto cached = index.find(name);
      if (cached == index.end()) throw content::ContentException("The bundle " + name + " is not in the cache");
      const fs::path file = fs::path(BundleCacheFolder()) / cached->second.file;
      engine::AssetBundlePtr bundle =
          OpenBundleFile(file.string(), AddressablesUrl() + S().catalog->bundles.at(name).file, name);
      auto names = bundle->GetAllAssetNames();
      // The bundles' templates are registered too, so that the template can make the others by
      // path (a game's screen makes its elements and tiles).
      for (const std::string& asset : names)
        if (engine::TemplatePtr t = bundle->LoadAsset(asset))
          engine::Resources::Register(asset, t->builder(), t->rootActive());
      if (info.asset.empty() && !names.empty()) op->asset = bundle->LoadAsset(names.front());
      if (!info.asset.empty()) op->asset = bundle->LoadAsset(info.asset);
      // Later bundles are not opened, so only templates of the bundles up to this one are
      // registered.
      if (op->asset) break;
    }
    if (!op->asset)
      throw content::ContentException("The key " + key + " holds no asset" +
                                      (info.asset.empty() ? "" : " " + info.asset));
    op->Succeed();
  } catch (const std::exception& e) { op->Fail("Loading the asset of " + key + " failed: " + e.what()); }
}

}  // namespace

// Trailing slashes are removed because AddressablesUrl adds its own. Dropping the catalogue makes
// the next operation load one from the new address.
void ConfigureContent(ContentSettings settings) {
  while (!settings.contentBaseUrl.empty() && settings.contentBaseUrl.back() == '/') settings.contentBaseUrl.pop_back();
  S().settings = std::move(settings);
  S().catalog.reset();
  S().checkedAhead.clear();
}

const ContentSettings& contentSettings() { return S().settings; }

// The addressable bundles and the bundles downloaded by URL share this folder, each with its own
// index file.
std::string BundleCacheFolder() {
  if (!S().settings.cacheFolder.empty()) return S().settings.cacheFolder;
  return (fs::path(engine::Application::persistentDataPath()) / "_bundleCache").string();
}

// Neither loads the catalogue nor downloads: whatever is missing comes back as a failure. IsCached
// filters cheaply, then VerifyBundle hashes the file. A bundle that fails here is not dropped from
// the cache.
json::Result<ContentArchive> OpenCachedBundle(const std::string& name) {
  if (!S().catalog) return json::Status::Failure("The content catalogue is not loaded");
  auto info = S().catalog->bundles.find(name);
  if (info == S().catalog->bundles.end()) return json::Status::Failure("No bundle " + name + " in the catalogue");
  auto index = ReadIndex();
  auto cached = index.find(name);
  if (cached == index.end() || !IsCached(name, info->second, index))
    return json::Status::Failure("Bundle " + name + " is not cached");
  return VerifyBundle(name, info->second, fs::path(BundleCacheFolder()) / cached->second.file);
}

}  // namespace runtime

namespace content {

using runtime::S;

// Returns at once when the catalogue is loaded; otherwise the first caller requests it and later
// ones wait. After a failure the catalogue stays empty and loadingCatalog is false, so the next
// call sends a new request.
engine::Task<void> Addressables::InitializeAsync() {
  if (S().catalog) co_return;
  if (S().loadingCatalog) {
    // Someone else fetches it; wait for that answer.
    const int generation = S().catalogGeneration;
    while (S().loadingCatalog && generation == S().catalogGeneration) co_await engine::NextFrame();
    if (S().catalog) co_return;
    if (!S().catalogAbandoned)
      throw ContentException(S().catalogError.empty() ? "The content catalogue is not loaded" : S().catalogError);
    // The loader is gone without an answer: load it here.
  }
  // Both flags change before the first wait. If several callers waited on an abandoned load, the
  // first to wake takes over here, and the others see loadingCatalog true again and keep waiting.
  S().loadingCatalog = true;
  S().catalogAbandoned = false;
  const int generation = S().catalogGeneration;
  runtime::CatalogLoad load{generation};
  engine::WebRequest request = engine::WebRequest::Get(runtime::AddressablesUrl() + "catalog.json");
  request.SetTimeout(S().settings.catalogTimeoutSeconds);
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();
  // No wait follows, so the frame can no longer be stopped halfway and the flags are handled
  // directly below.
  load.finished = true;
  if (generation != S().catalogGeneration) throw ContentException("The content was reset while its catalogue loaded");
  S().loadingCatalog = false;
  if (request.result() != engine::WebRequestResult::Success) {
    S().catalogError = "The content catalogue could not be downloaded: " + request.error();
    throw ContentException(S().catalogError);
  }
  try {
    S().catalog = runtime::ParseCatalog(request.downloadHandler()->text());
    S().catalogError.clear();
  } catch (const std::exception& e) {
    S().catalogError = std::string("The content catalogue could not be read: ") + e.what();
    throw ContentException(S().catalogError);
  }
}

bool Addressables::IsInitialized() { return S().catalog.has_value(); }

// Sums the catalogue's sizes of uncached bundles: with 300 bytes cached and 120 not, the result is
// 120, and 0 means nothing to fetch. A bundle still downloading counts in full, because it is not
// in the index yet. An unknown key throws.
engine::Task<int64_t> Addressables::GetDownloadSizeAsync(std::string key) {
  co_await InitializeAsync();
  const runtime::KeyInfo& info = runtime::RequireKey(key);
  auto index = runtime::ReadIndex();
  int64_t bytes = 0;
  for (auto& name : info.bundles) {
    const runtime::BundleInfo& bundle = S().catalog->bundles.at(name);
    if (!runtime::IsCached(name, bundle, index)) bytes += static_cast<int64_t>(bundle.size);
  }
  co_return bytes;
}

AsyncOperationHandle Addressables::DownloadDependenciesAsync(std::string key) {
  // With a loaded catalogue an unknown key throws right here; without one it shows up later as a
  // failed operation.
  if (S().catalog) runtime::RequireKey(key);
  auto op = std::make_shared<runtime::Operation>();
  runtime::RunDownload(std::move(key), op).Forget("download dependencies");
  return AsyncOperationHandle(op);
}

// False means only that the key is unknown; a key with nothing cached gives true. Bundles shared
// with other keys are deleted too, and those keys must fetch them again.
engine::Task<bool> Addressables::ClearDependencyCacheAsync(std::string key) {
  co_await InitializeAsync();
  auto it = S().catalog->keys.find(key);
  if (it == S().catalog->keys.end()) co_return false;
  auto index = runtime::ReadIndex();
  std::error_code ec;
  bool removed = false;
  for (auto& name : it->second.bundles) {
    if (auto cached = index.find(name); cached != index.end()) {
      fs::remove(fs::path(runtime::BundleCacheFolder()) / cached->second.file, ec);
      index.erase(cached);
      removed = true;
    }
  }
  if (removed) runtime::WriteIndex(index);
  co_return true;
}

AsyncOperationHandle Addressables::LoadSceneAsync(std::string key, engine::LoadSceneMode mode, bool activateOnLoad,
                                                  int priority) {
  // Scenes of this engine activate when loaded; loads run one at a time, so priority has no use.
  (void)activateOnLoad;
  (void)priority;
  auto op = std::make_shared<runtime::Operation>();
  runtime::RunLoadScene(std::move(key), mode, op).Forget("load scene");
  return AsyncOperationHandle(op);
}

AssetOperationHandle Addressables::LoadAssetAsync(std::string key) {
  auto op = std::make_shared<runtime::AssetOp>();
  runtime::RunLoadAsset(std::move(key), op).Forget("load asset");
  return AssetOperationHandle(op);
}

engine::Task<engine::GameObject*> Addressables::InstantiateAsync(std::string key, engine::GameObject* parent) {
  // The parent may be destroyed during the load. The handle is made before the wait so that this
  // can be noticed without touching the raw pointer.
  const engine::Handle<engine::GameObject> parentHandle(parent);
  AssetOperationHandle load = LoadAssetAsync(key);
  co_await load;
  if (load.Status() != AsyncOperationStatus::Succeeded || !load.Result()) {
    engine::Debug::LogError("The template of " + key + " could not be loaded: " + load.Error());
    co_return nullptr;
  }
  // A null parent is allowed and means none; the handle is tested only when a parent was given.
  if (parent && (!parentHandle || parentHandle->IsDestroyRequested())) {
    engine::Debug::LogWarning("The template of " + key + " was loaded for a parent that is gone");
    co_return nullptr;
  }
  engine::GameObject* instance = load.Result()->Instantiate(parent);
  auto& instances = S().instances;
  std::erase_if(instances, [](const auto& entry) { return !entry.first; });  // destroyed otherwise
  // The load is stored with its instance and let go when the instance is released or found
  // destroyed.
  instances.emplace_back(instance, std::move(load));
  co_return instance;
}

// Destroys only instances that InstantiateAsync recorded. For null or any other object it returns
// false and leaves it alone.
bool Addressables::ReleaseInstance(engine::GameObject* instance) {
  if (!instance) return false;
  auto& instances = S().instances;
  auto it =
      std::find_if(instances.begin(), instances.end(), [&](const auto& entry) { return entry.first == instance; });
  if (it == instances.end()) return false;
  instances.erase(it);
  engine::Object::Destroy(instance);
  return true;
}

// The next operation downloads the catalogue again, while the files in the cache stay and are
// reused if their hashes still match.
void Addressables::ClearResourceLocators() {
  S().catalog.reset();
  S().checkedAhead.clear();
}

bool Caching::ClearCache() {
  // Files being written now would come back into an index that no longer knows them.
  if (!S().inFlight.empty() || runtime::BundleDownloadsInFlight()) {
    engine::Debug::LogWarning("The bundle cache is in use and was not cleared");
    return false;
  }
  std::error_code ec;
  const fs::path folder = runtime::BundleCacheFolder();
  S().checkedAhead.clear();
  // A folder that was never created counts as cleared.
  if (!fs::exists(folder, ec)) return true;
  // Takes both index files along with the bundles, so both caches start empty.
  fs::remove_all(folder, ec);
  if (ec) {
    engine::Debug::LogError("The bundle cache could not be cleared: " + ec.message());
    return false;
  }
  return true;
}

}  // namespace content
