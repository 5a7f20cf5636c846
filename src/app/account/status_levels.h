#pragma once
// The built-in table of account status levels.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json.h"

namespace TesmarGroup::Network {

struct AccountStatusInfo {
  std::string ID;
  std::string Name;
  std::string Start;   // decimal text of the JSON number
  std::string ToNext;  // decimal text of the JSON number
};

class StatusLevels {
 public:
  static constexpr const char* Key = "StatusLevelsInformation";
  static const char* const BuiltInJson;

  // Parses the built-in table.
  StatusLevels();

  std::vector<AccountStatusInfo> StatusLevelsList;

  void SaveInformation() const;
  // Null when the key is absent or its text does not parse.
  static std::unique_ptr<StatusLevels> GetStatusLevelsFromCache();
  static void DeleteInformation();

  // Reads {"StatusLevelsList": [{"id":1,"name":...,"start":100,"toNext":1000}, ...]}; false and
  // no change when the text is not such a table.
  bool Parse(const std::string& jsonText);
  std::string ToJson() const;
};

}  // namespace TesmarGroup::Network
