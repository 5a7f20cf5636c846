#pragma once
// The text manifest published beside a bundle: its sixth line ("    Hash: 0123...") carries
// the hash the bundle cache knows the bundle by.
#include <optional>
#include <string>
#include <string_view>

namespace TesmarGroup::Bundles {

// The value of the sixth line after its first ":", trimmed; none when the text has fewer than
// six lines or that line has no ":". Lines end at "\n" (a "\r" before it is trimmed).
std::optional<std::string> ManifestHash(std::string_view manifest);

}  // namespace TesmarGroup::Bundles
