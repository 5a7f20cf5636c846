#pragma once
// A thin SQLite wrapper: every statement is prepared and its values are bound, never spliced in.

#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  template <std::integral T>
  Statement& Bind(int index, T value) {
    return BindInt(index, static_cast<std::int64_t>(value));
  }
  Statement& Bind(int index, std::string_view value);
  Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
  Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
  Statement& BindNull(int index);

  template <class... Args>
  Statement& BindAll(const Args&... args) {
    int index = 0;
    (Bind(++index, args), ...);
    return *this;
  }

  // True while a row is available.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  Statement& BindInt(int index, std::int64_t value);

  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Handlers take this lock for their whole read-check-write so that checks and inserts agree.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock(_mutex); }

  Statement Prepare(std::string_view sql) { return Statement(_db, sql); }
  void Exec(const char* sql);
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(_db); }
  int Changes() const { return sqlite3_changes(_db); }

 private:
  sqlite3* _db = nullptr;
  std::mutex _mutex;
};

}  // namespace devserver
