// The cache index "CacheData.json" as the device's storage holds it: any bytes either read as an
// index or are refused; an index that reads names only the cache's own files, and the text it
// is written back as reads as the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TesmarGroup.Cache/cache_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto entries = CacheData::ReadIndex(text);
  if (!entries) return 0;
  for (const auto& [name, version] : *entries) {
    if (name.size() != 32 || name.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      std::fprintf(stderr, "an entry that is no cached file's name was kept: \"%s\"\n", name.c_str());
      std::abort();
    }
  }
  auto again = CacheData::ReadIndex(CacheData::IndexText(*entries));
  if (!again || *again != *entries) {
    std::fprintf(stderr, "the written index does not read back as the same entries\n");
    std::abort();
  }
  return 0;
}
