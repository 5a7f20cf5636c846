#pragma once
// The cache index: one object per run that owns the folder "_appCache" in the data folder and
// its index "CacheData.json", a map from cached file name (the 32-digit hash of a URL) to the
// version the caller saved it under. A cached file is written whole before the index names it,
// so a crash leaves at worst a file that the index does not name.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/process_state.h"
#include "platform/json/result.h"

class CacheData {
 public:
  static constexpr const char* CACHE_FOLDER = "_appCache";
  static constexpr const char* CACHE_DATA = "CacheData.json";
  // The cache folder; when empty at first use, "_appCache" in the persistent data folder.
  static inline engine::Static<std::string> CachePath;

  static CacheData& Instance();

  bool Check(const std::string& name) const;
  bool Check(const std::string& name, int32_t version) const;
  // Throws std::system_error when the file or the index cannot be written.
  void Save(std::span<const uint8_t> objectData, const std::string& name, int32_t version);
  std::string GetRequestUrl(const std::string& name) const;
  std::string GetFileName(const std::string& name) const;
  void ClearCache();
  void ClearCache(const std::string& path, const std::string& fileName);
  static void ClearAllCache();

  const std::map<std::string, int32_t>& entries() const { return data; }
  // The index's text as it is written: compact JSON, members in key order.
  static std::string IndexText(const std::map<std::string, int32_t>& entries);
  // The entries of an index's text. Only names the cache gives its files (32 hexadecimal
  // digits) are kept, so that no entry names a file outside the folder; each other one is
  // logged. Fails when the text is not an index.
  static json::Result<std::map<std::string, int32_t>> ReadIndex(std::string_view text);

  ~CacheData() = default;
  CacheData(const CacheData&) = delete;
  CacheData& operator=(const CacheData&) = delete;

 private:
  CacheData();
  std::string PathOf(const std::string& key) const;
  void CheckFiles();
  void UpdataData();
  void RemoveLeftoverTemporaries();

  std::map<std::string, int32_t> data;
  std::string _indexPath;

  static inline engine::Static<std::unique_ptr<CacheData>> _instance;
};
