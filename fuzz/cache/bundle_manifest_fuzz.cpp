// A bundle's manifest as the content storage answers it: any text gives a hash or none, never a
// value that spans lines or keeps the spaces around it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/shared/bundle_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto hash = TesmarGroup::Bundles::ManifestHash(text);
  if (!hash) return 0;
  auto bad = [&](const char* what) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, hash->c_str());
    std::abort();
  };
  if (hash->find('\n') != std::string::npos) bad("the hash spans lines");
  if (!hash->empty() && (std::string_view(" \t\r").find(hash->front()) != std::string_view::npos ||
                         std::string_view(" \t\r").find(hash->back()) != std::string_view::npos))
    bad("the hash keeps its spaces");
  if (text.find(*hash) == std::string_view::npos) bad("the hash is not in the manifest");
  return 0;
}
