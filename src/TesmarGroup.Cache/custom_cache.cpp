/*
 * Passes cache requests on to the single CacheData object, so callers deal in URLs and versions
 * and do not see hashed names or the index.
 */
#include "TesmarGroup.Cache/custom_cache.h"

#include "TesmarGroup.Cache/cache_data.h"

bool CustomCache::IsCached(const std::string& url, int32_t version) {
  return CacheData::Instance().Check(url, version);
}

std::string CustomCache::TryGetUrlToCache(const std::string& url) {
  auto& cache = CacheData::Instance();
  return cache.Check(url) ? cache.GetRequestUrl(url) : url;
}

void CustomCache::SaveInCache(std::span<const uint8_t> data, const std::string& url, int32_t version) {
  CacheData::Instance().Save(data, url, version);
}
