#pragma once
// Text as the user sees it: characters (code points), not bytes. A byte that starts no valid
// sequence counts as one character of its own, so broken text is walked without loss.
#include <string>
#include <string_view>
#include <vector>

namespace TesmarGroup::Utiles::UI {

std::vector<std::string_view> Utf8Characters(std::string_view text);
std::size_t Utf8Length(std::string_view text);

}  // namespace TesmarGroup::Utiles::UI
