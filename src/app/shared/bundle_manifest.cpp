/*
 * Takes the hash out of a bundle manifest by position: it skips to a fixed line and returns the
 * trimmed text after that line's first colon.
 */
#include "app/shared/bundle_manifest.h"

namespace TesmarGroup::Bundles {

namespace {

constexpr size_t kHashLine = 5;  // the sixth

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<std::string> ManifestHash(std::string_view manifest) {
  for (size_t i = 0; i < kHashLine; ++i) {
    const auto end = manifest.find('\n');
    // Fewer than five line breaks means there is no sixth line.
    if (end == std::string_view::npos) return std::nullopt;
    manifest.remove_prefix(end + 1);
  }
  const std::string_view line = manifest.substr(0, manifest.find('\n'));
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Trimming also drops the "\r" of a Windows line end. Nothing after the colon gives an empty
  // string, not nullopt.
  return Trim(line.substr(colon + 1));
}

}  // namespace TesmarGroup::Bundles
