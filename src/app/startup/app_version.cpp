/*
 * Decides whether a published version is above the local one by splitting both at the dots and
 * comparing three parts as numbers, most significant first. The remote text is screened before any
 * parsing, so a wrong part count or a letter gives false instead of an exception.
 */
#include "app/startup/app_version.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/engine/application.h"

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(text.substr(start, dot - start));
  // The rest after the last dot is added even when empty: "1.2." gives "1", "2" and "".
  parts.push_back(text.substr(start));
  return parts;
}

int32_t ParseInt(const std::string& part) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at the first non-digit without an error, so only the end check rejects "12a".
  if (part.empty() || ec != std::errc() || end != part.data() + part.size())
    throw std::invalid_argument("Version part \"" + part + "\" is not a number");
  return value;
}

}  // namespace

bool AppVersion::IsNewVersion(const std::string& version) {
  return IsNewVersion(version, engine::Application::version());
}

bool AppVersion::IsNewVersion(const std::string& version, const std::string& localVersion) {
  const auto remoteParts = Split(version);
  if (remoteParts.size() != 3) return false;
  for (const auto& part : remoteParts)
    for (char c : part)
      if (!(c >= '0' && c <= '9') && c != '.') return false;
  int32_t remote[3];
  for (int i = 0; i < 3; ++i) remote[i] = ParseInt(remoteParts[i]);
  std::vector<int32_t> local;
  for (const auto& part : Split(localVersion)) local.push_back(ParseInt(part));
  if (local.size() < 3)
    throw std::invalid_argument("The application version \"" + localVersion + "\" has fewer than three parts");
  for (int i = 0; i < 3; ++i) {
    // The first unequal part decides: local 1.9.5 is older than remote 1.10.0 because 9 < 10, and
    // the 5 is not looked at.
    if (local[i] < remote[i]) return true;
    if (local[i] > remote[i]) return false;
  }
  return false;
}
