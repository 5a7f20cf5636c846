// Downloaded bundles: any bytes either open as a content archive or are refused with a reason;
// an archive that opens names no entry that climbs out of it, and every entry it names reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/content/content_archive.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& entry) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, entry.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small limits, so that the limit checks are reached by small inputs.
  runtime::ArchiveLimits limits;
  limits.maxEntryBytes = 64 << 10;
  limits.maxTotalBytes = 256 << 10;
  limits.maxEntries = 64;
  auto archive =
      runtime::ContentArchive::OpenBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzzed", limits);
  if (!archive) return 0;
  if (archive->entries().size() > limits.maxEntries) Fail("more entries than the limit", "");
  for (const std::string& entry : archive->entries()) {
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos || entry == ".." ||
        entry.rfind("../", 0) == 0 || entry.find("/../") != std::string::npos ||
        (entry.size() >= 3 && entry.compare(entry.size() - 3, 3, "/..") == 0))
      Fail("an entry that climbs out of the bundle was accepted", entry);
    auto bytes = archive->Read(entry);
    if (!bytes) Fail("a listed entry does not read", entry);
    if (bytes->size() > limits.maxEntryBytes) Fail("an entry beyond the limit was accepted", entry);
  }
  return 0;
}
