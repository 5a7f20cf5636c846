// Bundle downloads by URL through the bundle cache. The cache keeps one file per URL, with the
// version hash it was stored under, in an index beside the addressable bundles' index.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/asset_bundles.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"
#include "platform/web.h"
#include "runtime/content/asset_bundle_reader.h"
#include "runtime/content/content_settings.h"

namespace fs = std::filesystem;

namespace runtime {

namespace {

struct UrlEntry {
  std::string hash;
  std::string file;  // inside the cache folder
};

struct DownloadState {
  // One download per URL and hash at a time; later requests share it.
  std::map<std::string, std::shared_ptr<engine::AssetBundleDownload::State>> inFlight;
};
DownloadState& D() { return engine::ProcessState::Of<DownloadState>(); }

fs::path UrlIndexPath() { return fs::path(BundleCacheFolder()) / "url-index.json"; }

// The index is read from disk on each call and never held in memory, so a caller changes its own
// copy and hands it to WriteUrlIndex. A missing file is an empty index, as on the first run.
std::map<std::string, UrlEntry> ReadUrlIndex() {
  std::map<std::string, UrlEntry> index;
  std::ifstream in(UrlIndexPath());
  if (!in) return index;
  try {
    nlohmann::json root = nlohmann::json::parse(in);
    for (auto& [url, e] : root.at("urls").items())
      index[url] = UrlEntry{e.at("hash").get<std::string>(), e.at("file").get<std::string>()};
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("Bundle cache index of URLs unreadable, starting empty: ") + e.what());
    // Entries read before the exception are dropped too, so callers get the whole index or none of
    // it.
    index.clear();
  }
  return index;
}

// Writes a temporary file, syncs it and renames it over the index, so a failed write leaves the
// previous index in place. Throws std::runtime_error when any of these steps fails; a short write
// counts as a failure.
void WriteUrlIndex(const std::map<std::string, UrlEntry>& index) {
  nlohmann::json urls = nlohmann::json::object();
  for (auto& [url, e] : index) urls[url] = {{"hash", e.hash}, {"file", e.file}};
  const std::string text = nlohmann::json{{"urls", urls}}.dump(1);
  const fs::path path = UrlIndexPath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.string() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("Cannot write the bundle cache index");
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The call stands before "&& ok" so that the sync, and the close below, run even after a failed
  // write; otherwise the descriptor would leak.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    throw std::runtime_error("Cannot write the bundle cache index");
  }
}

std::string Fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return engine::Hash128{0, h}.ToString().substr(16);
}

// Drops the query and fragment, then keeps what follows the last slash: "a/b/menu.bundle?v=2"
// gives "menu.bundle". Without a slash, npos + 1 wraps to 0 and the whole path is kept.
std::string LastSegment(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  return path.substr(path.find_last_of('/') + 1);
}

// A hit needs the same hash text and a file that still exists. Neither size nor bytes are looked
// at here; the reader judges them in Open.
std::optional<fs::path> CachedFile(const std::string& url, const engine::Hash128& hash) {
  auto index = ReadUrlIndex();
  auto it = index.find(url);
  if (it == index.end() || it->second.hash != hash.ToString()) return std::nullopt;
  std::error_code ec;
  const fs::path file = fs::path(BundleCacheFolder()) / it->second.file;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

// The file goes first. If the index then cannot be written, the leftover entry does no harm,
// because CachedFile also asks for the file.
void Forget(const std::string& url, const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  try {
    auto index = ReadUrlIndex();
    if (index.erase(url)) WriteUrlIndex(index);
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
}

void Open(engine::AssetBundleDownload::State& state, const fs::path& file) {
  try {
    state.bundle = OpenBundleFile(file.string(), state.url, LastSegment(state.url));
  } catch (const std::exception& e) {
    state.error = e.what();
    Forget(state.url, file);  // a refused bundle must not be served again from the cache
  }
}

engine::Task<void> Run(std::string key, engine::Hash128 hash,
                       std::shared_ptr<engine::AssetBundleDownload::State> state) {
  if (auto cached = CachedFile(state->url, hash)) {
    co_await engine::NextFrame();
    state->fromCache = true;
    Open(*state, *cached);
  } else {
    // The name holds both URL and hash, so a new version is written beside the old file and the
    // old one stays usable until the index has changed.
    const std::string file = "url-" + Fnv1a(state->url) + "-" + hash.ToString() + ".bundle";
    const fs::path path = fs::path(BundleCacheFolder()) / file;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    engine::WebRequest request = engine::WebRequest::Get(state->url);
    request.SetDownloadFile(path.string());
    request.SetTimeout(contentSettings().bundleTimeoutSeconds);
    request.SendWebRequest();
    while (!request.isDone()) {
      state->progress = request.downloadProgress();
      co_await engine::NextFrame();
    }
    if (request.result() != engine::WebRequestResult::Success) {
      state->error = request.error().empty() ? std::string("The bundle could not be downloaded") : request.error();
    } else {
      try {
        auto index = ReadUrlIndex();
        std::string old;
        // The name check matters when the same version is downloaded again: the old entry then
        // names the file just written, which must not be deleted.
        if (auto it = index.find(state->url); it != index.end() && it->second.file != file) old = it->second.file;
        index[state->url] = UrlEntry{hash.ToString(), file};
        WriteUrlIndex(index);
        if (!old.empty()) fs::remove(fs::path(BundleCacheFolder()) / old, ec);
        // Opened only after the index is written, so that a refusal, through Forget, takes out the
        // entry as well as the file.
        Open(*state, path);
      } catch (const std::exception& e) { state->error = e.what(); }
    }
  }
  state->done = true;
  // Removes the entry only if it still belongs to this download.
  if (auto it = D().inFlight.find(key); it != D().inFlight.end() && it->second == state) D().inFlight.erase(it);
}

}  // namespace

bool BundleDownloadsInFlight() { return !D().inFlight.empty(); }

}  // namespace runtime

namespace engine {

AssetBundleDownload AssetBundleDownload::Get(std::string url, Hash128 hash, uint32_t crc) {
  // Built before url is moved into the state below.
  const std::string key = url + "\n" + hash.ToString();
  if (auto it = runtime::D().inFlight.find(key); it != runtime::D().inFlight.end())
    return AssetBundleDownload(it->second);
  auto state = std::make_shared<State>();
  state->url = std::move(url);
  if (crc != 0) {
    state->error = "CRC checks of bundles are not supported";
    state->done = true;
    return AssetBundleDownload(state);
  }
  // Registered before Run starts, since Run takes the entry out again when it ends.
  runtime::D().inFlight[key] = state;
  runtime::Run(key, hash, state).Forget("bundle " + state->url);
  return AssetBundleDownload(state);
}

AssetBundleDownload AssetBundleDownload::LoadFromCacheOrDownload(std::string url, int version, uint32_t crc) {
  // The cast through uint32_t stops a negative version from being sign-extended: -1 becomes
  // 4294967295, and 3 stays 3.
  return Get(std::move(url), Hash128{0, static_cast<uint64_t>(static_cast<uint32_t>(version))}, crc);
}

bool BundleCache::ready() {
  std::error_code ec;
  fs::create_directories(runtime::BundleCacheFolder(), ec);
  return !ec;
}

bool BundleCache::IsVersionCached(const std::string& url, Hash128 hash) {
  return runtime::CachedFile(url, hash).has_value();
}

}  // namespace engine
