#pragma once
// Compares a published "major.minor.patch" version with the running application's version.
#include <string>

class AppVersion {
 public:
  // True when `version` is newer. A remote text that is not three parts of digits is never
  // newer; a part that does not parse as a 32-bit integer (an empty remote part, a local
  // version with fewer than three parts or with letters) throws std::invalid_argument.
  static bool IsNewVersion(const std::string& version);
  static bool IsNewVersion(const std::string& version, const std::string& localVersion);
};
