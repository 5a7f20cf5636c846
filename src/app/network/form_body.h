#pragma once
// Form bodies travel through the request layer as "name=value" pieces joined by "&".
// Values that callers insert are escaped with FormValue when the body is built, and each
// piece is unescaped after the split, so a value holding "&" or "=" arrives as typed while
// the splitting rule stays: a=1&b=2=3 gives the fields a=1 and b=2.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TesmarGroup::Network {

// Percent-encodes everything but letters, digits and "-._~".
std::string FormValue(std::string_view value);

// Undoes FormValue; "%" not followed by two hexadecimal digits stays as it is.
std::string FormUnescape(std::string_view text);

// Splits at every "&", each piece at "="; the first two parts become a field, text after a
// second "=" is dropped. Throws std::invalid_argument for a piece without "=".
std::vector<std::pair<std::string, std::string>> SplitFormBody(std::string_view postData);

}  // namespace TesmarGroup::Network
