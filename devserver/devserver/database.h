#pragma once
// A thin SQLite wrapper: every statement is prepared once per connection and its values are bound,
// never spliced in. One connection writes, under a lock the handlers hold for their whole
// read-check-write; reads that need no such check borrow a connection of their own, which WAL
// lets run beside the writer.

#include <sqlite3.h>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace devserver {

class Statement {
 public:
  // A statement of its own, finalized at the end.
  Statement(sqlite3* db, std::string_view sql);
  Statement(Statement&& other) noexcept;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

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
  friend class Connection;
  // A cached statement: reset and handed back at the end instead of finalized.
  Statement(sqlite3* db, sqlite3_stmt* stmt, bool* busy) : _db(db), _stmt(stmt), _busy(busy) {}
  Statement& BindInt(int index, std::int64_t value);

  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
  bool* _busy = nullptr;
};

// One SQLite connection with its statements kept prepared. Used by one thread at a time.
class Connection {
 public:
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Statement Prepare(std::string_view sql);
  void Exec(const char* sql);
  sqlite3* Handle() const { return _db; }

 private:
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
  };
  sqlite3* _db = nullptr;
  std::unordered_map<std::string, Cached> _statements;
};

class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Handlers take this lock for their whole read-check-write so that checks and inserts agree.
  // Prepare, Exec, LastInsertId and Changes use the writing connection and need it.
  class WriteLock {
   public:
    explicit WriteLock(Database& db) : _db(&db), _lock(db._mutex) {}
    WriteLock(WriteLock&&) = default;
    ~WriteLock();

   private:
    Database* _db;
    std::unique_lock<std::mutex> _lock;
  };
  WriteLock Lock() { return WriteLock(*this); }

  Statement Prepare(std::string_view sql) { return _writer.Prepare(sql); }
  void Exec(const char* sql) { _writer.Exec(sql); }
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(_writer.Handle()); }
  int Changes() const { return sqlite3_changes(_writer.Handle()); }

  // A reading connection lent for the caller's scope; it sees every committed write.
  class Reader {
   public:
    Reader(Database& db, std::unique_ptr<Connection> connection) : _db(db), _connection(std::move(connection)) {}
    Reader(Reader&&) = default;
    ~Reader();
    Statement Prepare(std::string_view sql) { return _connection->Prepare(sql); }

   private:
    Database& _db;
    std::unique_ptr<Connection> _connection;
  };
  Reader Read();

  // Counts the write-lock holders that changed the users or tokens table, so that what is derived
  // from them (callers of tokens, profiles, ranks) knows when to be read again. It moves after the
  // change is committed: a read started after seeing a version sees at least that data.
  std::uint64_t Version() const { return _version.load(std::memory_order_acquire); }

 private:
  static void OnUpdate(void* self, int operation, const char* database, const char* table, sqlite3_int64 row);

  std::filesystem::path _file;
  Connection _writer;
  std::mutex _mutex;
  bool _touched = false;  // set by the writer's update hook, under _mutex
  std::atomic<std::uint64_t> _version;
  std::mutex _readersMutex;
  std::vector<std::unique_ptr<Connection>> _idleReaders;
};

}  // namespace devserver
