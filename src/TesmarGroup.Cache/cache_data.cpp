/*
 * Keeps downloaded files under hashed names and a map of their versions, which is written back to
 * disk after changes. The first Instance() call prepares the folder, reads the index and drops
 * entries whose files are gone, so later checks look in the map without touching the disk. Save
 * writes the file before the index, and the clearing methods remove files before rewriting the
 * index.
 */
#include "TesmarGroup.Cache/cache_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "TesmarGroup.Cache/file_url.h"
#include "TesmarGroup.Cache/replace_file.h"
#include "platform/crypto.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/json.h"

namespace fs = std::filesystem;

CacheData& CacheData::Instance() {
  if (!*_instance) _instance = std::unique_ptr<CacheData>(new CacheData());
  return **_instance;
}

CacheData::CacheData() {
  // A custom CachePath has to be set before the first Instance() call: the index path is derived
  // from it once, here, while PathOf reads it on every call.
  if (CachePath.empty()) CachePath = (fs::path(engine::Application::persistentDataPath()) / CACHE_FOLDER).string();
  // Absolute, so that the file URLs built from it have a root.
  CachePath = fs::absolute(CachePath.get()).lexically_normal().string();
  _indexPath = (fs::path(CachePath.get()) / CACHE_DATA).string();
  fs::create_directories(CachePath.get());
  RemoveLeftoverTemporaries();

  if (!fs::exists(_indexPath)) {
    // A first run writes an empty index at once; there are no entries to check against the disk.
    UpdataData();
    return;
  }
  std::ifstream in(_indexPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = ReadIndex(text.str());
  if (parsed) {
    data = std::move(*parsed);
  } else {
    // A lost index only costs downloads again; refusing to start would cost every picture.
    engine::Debug::LogError("Cache index " + _indexPath +
                            " is unreadable, starting with an empty index: " + parsed.Error());
  }
  // After an unreadable index the map is empty, and this call writes that empty index over the old
  // text.
  CheckFiles();
}

std::string CacheData::PathOf(const std::string& key) const { return (fs::path(CachePath.get()) / key).string(); }

bool CacheData::Check(const std::string& name) const { return data.contains(GetFileName(name)); }

bool CacheData::Check(const std::string& name, int32_t version) const {
  // A different version counts as a miss: a file saved under 0 is not found when asked for under
  // 1.
  auto it = data.find(GetFileName(name));
  return it != data.end() && it->second == version;
}

void CacheData::Save(std::span<const uint8_t> objectData, const std::string& name, int32_t version) {
  // The same name and version returns here without comparing or writing the bytes, so changed
  // content needs a new version to replace the file.
  if (Check(name, version)) return;
  const std::string key = GetFileName(name);
  const std::string path = PathOf(key);
  // The file is whole on disk, its rename durable, before the index may name it.
  TesmarGroup::Cache::ReplaceFile(path, objectData);
  TesmarGroup::Cache::SyncFolder(CachePath.get());
  engine::Debug::Log("File saved in " + path);
  // Reached only when the file was written; had ReplaceFile thrown, the map would still hold the
  // old state.
  data[key] = version;
  UpdataData();
}

// Builds the URL whether or not the file exists, so callers check first, as TryGetUrlToCache does.
std::string CacheData::GetRequestUrl(const std::string& name) const {
  return TesmarGroup::Cache::FileUrl(PathOf(GetFileName(name)));
}

std::string CacheData::GetFileName(const std::string& name) const { return crypto::HashText(name); }

void CacheData::ClearCache() {
  // The keys are copied because erasing from the map while walking it would invalidate the loop's
  // iterator.
  std::vector<std::string> keys;
  for (const auto& [key, version] : data) keys.push_back(key);
  for (const auto& key : keys) {
    const std::string path = PathOf(key);
    if (fs::exists(path)) {
      fs::remove(path);
      data.erase(key);
    }
  }
  UpdataData();
}

// Here fileName is the index key, the hashed name from GetFileName, and path is used as given,
// without PathOf.
void CacheData::ClearCache(const std::string& path, const std::string& fileName) {
  fs::remove(path);
  data.erase(fileName);
  UpdataData();
}

void CacheData::ClearAllCache() { Instance().ClearCache(); }

void CacheData::CheckFiles() {
  std::vector<std::string> missing;
  for (const auto& [key, version] : data)
    if (!fs::exists(PathOf(key))) missing.push_back(key);
  for (const auto& key : missing) data.erase(key);
  UpdataData();
}

std::string CacheData::IndexText(const std::map<std::string, int32_t>& entries) { return json::Serialize(entries); }

json::Result<std::map<std::string, int32_t>> CacheData::ReadIndex(std::string_view text) {
  auto parsed = json::Deserialize<std::map<std::string, int32_t>>(text);
  if (!parsed) return parsed;
  // Requiring exactly 32 hexadecimal digits rules out separators and dots, so a key such as "../x"
  // cannot lead PathOf out of the folder.
  auto isFileName = [](const std::string& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
             return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
  };
  for (auto it = parsed->begin(); it != parsed->end();) {
    if (isFileName(it->first)) {
      ++it;
      continue;
    }
    engine::Debug::LogError("Cache index entry \"" + it->first + "\" names no cached file and is dropped");
    // Erasing invalidates the current iterator; the returned one already points to the next entry,
    // so the loop does not advance here.
    it = parsed->erase(it);
  }
  return parsed;
}

void CacheData::UpdataData() { TesmarGroup::Cache::ReplaceFile(_indexPath, IndexText(data)); }

// A process killed while writing leaves its temporary file; nothing else makes names like these.
void CacheData::RemoveLeftoverTemporaries() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CachePath.get(), ec)) {
    if (entry.path().filename().string().starts_with(TesmarGroup::Cache::kTempPrefix)) fs::remove(entry.path(), ec);
  }
}
