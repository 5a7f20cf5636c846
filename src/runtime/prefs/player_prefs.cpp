#include "platform/engine/player_prefs.h"

#include <utility>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"
#include "runtime/prefs/memory_store.h"

namespace engine {
namespace {

// Main thread only, like the rest of the engine facades.
struct PrefsState {
  std::shared_ptr<IPlayerPrefsStore> store;
  std::vector<std::pair<int, PrefsChangeListener>> listeners;
  int nextId = 1;
};

PrefsState& State() { return ProcessState::Of<PrefsState>(); }

IPlayerPrefsStore& Store() {
  PrefsState& s = State();
  if (!s.store) s.store = std::make_shared<runtime::MemoryPlayerPrefsStore>();
  return *s.store;
}

void Notify(const std::string& key, const std::optional<PrefValue>& value) {
  // A copy: a listener may add or remove listeners.
  const auto listeners = State().listeners;
  for (const auto& [id, listener] : listeners) listener(key, value);
}

// A store that fails (a full disk, an I/O error) must not stop the application: the change is
// not made, the log says so, and the run goes on with what is stored. Listeners hear only
// changes that were made.
template <typename F>
bool Guarded(const char* operation, const std::string& key, F&& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("PlayerPrefs.") + operation + (key.empty() ? "" : "(\"" + key + "\")") +
                    " failed: " + e.what());
    return false;
  }
}

template <typename T>
T GetAs(const char* operation, const std::string& key, const T& defaultValue) {
  std::optional<PrefValue> value;
  if (!Guarded(operation, key, [&] { value = Store().Get(key); }) || !value) return defaultValue;
  if (T* v = std::get_if<T>(&*value)) return std::move(*v);
  return defaultValue;
}

void SetValue(const char* operation, const std::string& key, PrefValue value) {
  if (Guarded(operation, key, [&] { Store().Set(key, value); })) Notify(key, value);
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return GetAs("GetInt", key, defaultValue); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return GetAs("GetFloat", key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return GetAs("GetString", key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string& key, int value) { SetValue("SetInt", key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { SetValue("SetFloat", key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { SetValue("SetString", key, value); }

bool PlayerPrefs::HasKey(const std::string& key) {
  bool has = false;
  Guarded("HasKey", key, [&] { has = Store().Has(key); });
  return has;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  if (Guarded("DeleteKey", key, [&] { Store().Delete(key); })) Notify(key, std::nullopt);
}

// Listeners hear one change with an empty key for the deletion of everything.
void PlayerPrefs::DeleteAll() {
  if (Guarded("DeleteAll", {}, [] { Store().DeleteAll(); })) Notify("", std::nullopt);
}

void PlayerPrefs::Save() {
  Guarded("Save", {}, [] { Store().Flush(); });
}

void PlayerPrefs::SetStore(std::shared_ptr<IPlayerPrefsStore> store) { State().store = std::move(store); }

std::shared_ptr<IPlayerPrefsStore> PlayerPrefs::store() {
  Store();
  return State().store;
}

int PlayerPrefs::AddChangeListener(PrefsChangeListener listener) {
  PrefsState& s = State();
  s.listeners.emplace_back(s.nextId, std::move(listener));
  return s.nextId++;
}

void PlayerPrefs::RemoveChangeListener(int id) {
  auto& listeners = State().listeners;
  std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
