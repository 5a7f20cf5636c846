#pragma once
// Stored settings whose database is still being opened on a worker: every call waits for the
// opening to end and then goes to the real store, so that a setting read or written early is
// never served from, or lost in, a store in memory.
#include <future>
#include <memory>

#include "platform/engine/player_prefs.h"

namespace runtime {

class OpeningPlayerPrefsStore : public engine::IPlayerPrefsStore {
 public:
  explicit OpeningPlayerPrefsStore(std::shared_future<std::shared_ptr<engine::IPlayerPrefsStore>> opening)
      : _opening(std::move(opening)) {}

  std::optional<engine::PrefValue> Get(const std::string& key) override { return Store().Get(key); }
  void Set(const std::string& key, const engine::PrefValue& value) override { Store().Set(key, value); }
  bool Has(const std::string& key) override { return Store().Has(key); }
  void Delete(const std::string& key) override { Store().Delete(key); }
  void DeleteAll() override { Store().DeleteAll(); }
  void Flush() override { Store().Flush(); }

 private:
  // Rethrows the opening's error, which the prefs layer logs like any failing store.
  engine::IPlayerPrefsStore& Store() { return *_opening.get(); }

  std::shared_future<std::shared_ptr<engine::IPlayerPrefsStore>> _opening;
};

}  // namespace runtime
