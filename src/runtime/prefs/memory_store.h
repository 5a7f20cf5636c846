#pragma once
// Stored settings that live as long as the process: the default store and a test double.
#include <map>

#include "platform/engine/player_prefs.h"

namespace runtime {

class MemoryPlayerPrefsStore : public engine::IPlayerPrefsStore {
 public:
  std::optional<engine::PrefValue> Get(const std::string& key) override;
  void Set(const std::string& key, const engine::PrefValue& value) override;
  bool Has(const std::string& key) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;
  void Flush() override {}

 private:
  std::map<std::string, engine::PrefValue, std::less<>> _values;
};

}  // namespace runtime
