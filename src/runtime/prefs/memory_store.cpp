/*
 * Keeps settings in an in-memory map: reads return copies, a missing key gives an empty result,
 * setting overwrites, deleting an absent key does nothing, and no lock guards it.
 */
#include "runtime/prefs/memory_store.h"

namespace runtime {

std::optional<engine::PrefValue> MemoryPlayerPrefsStore::Get(const std::string& key) {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

void MemoryPlayerPrefsStore::Set(const std::string& key, const engine::PrefValue& value) { _values[key] = value; }

bool MemoryPlayerPrefsStore::Has(const std::string& key) { return _values.contains(key); }

void MemoryPlayerPrefsStore::Delete(const std::string& key) { _values.erase(key); }

void MemoryPlayerPrefsStore::DeleteAll() { _values.clear(); }

}  // namespace runtime
