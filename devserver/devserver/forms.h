#pragma once
// Reading what clients send: form bodies, Basic credentials, user names and e-mail addresses.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace devserver {

std::string PercentDecode(std::string_view text);
// application/x-www-form-urlencoded; the first value of a repeated name wins.
std::map<std::string, std::string> ParseForm(std::string_view body);
// "Basic <base64 of id:secret>" -> (id, secret).
std::optional<std::pair<std::string, std::string>> ParseBasic(std::string_view header);

// 3 to 32 characters: Latin or Cyrillic letters, digits, "_", "-", ".".
bool IsAcceptableUsername(std::string_view username);
bool IsValidEmail(std::string_view email);

}  // namespace devserver
