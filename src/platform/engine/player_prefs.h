#pragma once
// The engine's stored settings: int, float and string values by key.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, float, std::string>;

// A storage of stored settings. Every change is durable once the call returns.
class IPlayerPrefsStore {
 public:
  virtual ~IPlayerPrefsStore() = default;
  virtual std::optional<PrefValue> Get(const std::string& key) = 0;
  virtual void Set(const std::string& key, const PrefValue& value) = 0;
  virtual bool Has(const std::string& key) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Flush() = 0;
};

// What the trace and the debug console see of each change; value is empty for deletions.
using PrefsChangeListener = std::function<void(const std::string& key, const std::optional<PrefValue>& value)>;

// A store that fails (a full disk) never throws out of these: a read gives the default, a change
// is not made, and the log says which operation failed and why.
class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();

  // Installed by the runtime (or a test); without one, a store in memory is used.
  static void SetStore(std::shared_ptr<IPlayerPrefsStore> store);
  static std::shared_ptr<IPlayerPrefsStore> store();

  static int AddChangeListener(PrefsChangeListener listener);
  static void RemoveChangeListener(int id);
};

}  // namespace engine
