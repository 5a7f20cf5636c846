#pragma once
// The cache as every other module uses it: is a URL cached, where to request it from, and
// keeping downloaded bytes.
#include <cstdint>
#include <span>
#include <string>

class CustomCache {
 public:
  static bool IsCached(const std::string& url, int32_t version);
  // The cached file's "file://" URL when the URL is cached under any version, else `url`.
  static std::string TryGetUrlToCache(const std::string& url);
  static void SaveInCache(std::span<const uint8_t> data, const std::string& url, int32_t version);
};
