#pragma once
// Stored settings in an SQLite database in the data folder. Each change is its own transaction,
// committed before the call returns (WAL keeps it across a crash of the process at any moment).
#include <filesystem>

#include "platform/engine/player_prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace runtime {

class SqlitePlayerPrefsStore : public engine::IPlayerPrefsStore {
 public:
  // Opens or creates the database. Throws std::runtime_error naming the file and the cause
  // when it cannot be opened or is not a settings database.
  explicit SqlitePlayerPrefsStore(const std::filesystem::path& file);
  ~SqlitePlayerPrefsStore() override;
  SqlitePlayerPrefsStore(const SqlitePlayerPrefsStore&) = delete;
  SqlitePlayerPrefsStore& operator=(const SqlitePlayerPrefsStore&) = delete;

  static std::filesystem::path DefaultFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.sqlite3"; }

  // Failures to read or write throw std::runtime_error: a change that returns is stored.
  std::optional<engine::PrefValue> Get(const std::string& key) override;
  void Set(const std::string& key, const engine::PrefValue& value) override;
  bool Has(const std::string& key) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;
  void Flush() override;

  const std::filesystem::path& file() const { return _file; }

 private:
  void Close();
  [[noreturn]] void Fail(const char* what) const;
  sqlite3_stmt* Prepare(const char* sql);
  void Step(sqlite3_stmt* statement, const char* what);

  std::filesystem::path _file;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _get = nullptr;
  sqlite3_stmt* _has = nullptr;
  sqlite3_stmt* _set = nullptr;
  sqlite3_stmt* _delete = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
};

}  // namespace runtime
