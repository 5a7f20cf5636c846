#include "devserver/database.h"

#include <cstring>
#include <stdexcept>

namespace devserver {

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(db));
  }
}

Statement::Statement(Statement&& other) noexcept : _db(other._db), _stmt(other._stmt), _busy(other._busy) {
  other._stmt = nullptr;
  other._busy = nullptr;
}

Statement::~Statement() {
  if (!_stmt) return;
  if (_busy) {
    // Reset ends the statement's read transaction, so a kept statement holds no snapshot.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    *_busy = false;
  } else {
    sqlite3_finalize(_stmt);
  }
}

Statement& Statement::BindInt(int index, std::int64_t value) {
  sqlite3_bind_int64(_stmt, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
  sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(_stmt, index);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(_db));
}

void Statement::Run() {
  while (Step()) {}
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(_stmt, column); }

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(_stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)))
              : std::string();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }

Connection::Connection(const std::filesystem::path& file) {
  // One thread at a time uses a connection, so SQLite's own per-connection mutex is not needed.
  if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
    sqlite3_close(_db);
    throw std::runtime_error("cannot open database " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(_db, 5000);
}

Connection::~Connection() {
  for (auto& [sql, cached] : _statements) sqlite3_finalize(cached.stmt);
  sqlite3_close(_db);
}

Statement Connection::Prepare(std::string_view sql) {
  auto [it, added] = _statements.try_emplace(std::string(sql));
  Cached& cached = it->second;
  if (added) {
    if (sqlite3_prepare_v2(_db, sql.data(), static_cast<int>(sql.size()), &cached.stmt, nullptr) != SQLITE_OK) {
      _statements.erase(it);
      throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(_db));
    }
  }
  // The same text already running (a nested use) gets a statement of its own.
  if (cached.busy) return Statement(_db, sql);
  cached.busy = true;
  return Statement(_db, cached.stmt, &cached.busy);
}

void Connection::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown";
    sqlite3_free(error);
    throw std::runtime_error("SQL failed: " + message);
  }
}

namespace {
// Each database's versions start above every earlier one's, so that what was cached from a
// database opened before (a restarted server) never matches a version of this one.
std::uint64_t FirstVersion() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(std::uint64_t{1} << 32);
}
}  // namespace

Database::Database(const std::filesystem::path& file) : _file(file), _writer(file), _version(FirstVersion()) {
  _writer.Exec("PRAGMA journal_mode=WAL");
  _writer.Exec("PRAGMA synchronous=FULL");
  _writer.Exec("PRAGMA foreign_keys=ON");
  sqlite3_update_hook(_writer.Handle(), &Database::OnUpdate, this);
}

Database::~Database() = default;

void Database::OnUpdate(void* self, int, const char*, const char* table, sqlite3_int64) {
  if (std::strcmp(table, "users") == 0 || std::strcmp(table, "tokens") == 0)
    static_cast<Database*>(self)->_touched = true;
}

Database::WriteLock::~WriteLock() {
  if (!_lock.owns_lock()) return;
  // Every statement of the holder has ended by now, committed or rolled back: a reader that sees
  // the new version also sees the change.
  if (_db->_touched) {
    _db->_touched = false;
    _db->_version.fetch_add(1, std::memory_order_acq_rel);
  }
}

Database::Reader Database::Read() {
  {
    std::lock_guard lock(_readersMutex);
    if (!_idleReaders.empty()) {
      auto connection = std::move(_idleReaders.back());
      _idleReaders.pop_back();
      return Reader(*this, std::move(connection));
    }
  }
  auto connection = std::make_unique<Connection>(_file);
  connection->Exec("PRAGMA query_only=1");
  return Reader(*this, std::move(connection));
}

Database::Reader::~Reader() {
  if (!_connection) return;
  std::lock_guard lock(_db._readersMutex);
  _db._idleReaders.push_back(std::move(_connection));
}

}  // namespace devserver
