/*
 * Keeps settings as typed rows of one SQLite table, through five statements that the constructor
 * prepares and later calls reuse. A call binds its values, steps its statement and leaves it
 * reset, so nothing bound for one key reaches the next call. Failed reads and changes leave
 * through Fail as exceptions carrying SQLite's own message. The statements are shared state and
 * the connection is opened without SQLite's mutex, so calls on one store must not overlap.
 */
#include "runtime/prefs/sqlite_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace runtime {
namespace {

// These numbers are written to the type column and so belong to the file format: renumbering them
// would make existing rows read back as another type.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

// Resets a statement however the step that used it ends.
struct ResetOnExit {
  sqlite3_stmt* statement;
  // The reset also ends the read or write the statement had under way; a statement left on a row
  // would hold its read transaction open.
  ~ResetOnExit() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

void BindKey(sqlite3_stmt* statement, const std::string& key) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the key need not outlive the call.
  sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

SqlitePlayerPrefsStore::SqlitePlayerPrefsStore(const std::filesystem::path& file) : _file(file) {
  const int rc =
      sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // A constructor that throws gets no destructor call, so the handler closes what was opened.
  // SQLite usually hands out a connection even when opening fails, and that one needs closing too.
  try {
    if (rc != SQLITE_OK) Fail("cannot open");
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(_db, 5000);
    // Before the switch to WAL: a new file's first write then waits for fewer flushes to disk.
    if (sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot open");
    // journal_mode answers with a row; it also proves the file is a database.
    // Every failure here is one to open the store ("database or disk is full", "file is not a
    // database"), as the one line at start says.
    sqlite3_stmt* mode = Prepare("PRAGMA journal_mode=WAL");
    const int step = sqlite3_step(mode);
    // Finalized before the check because Fail throws and Close knows only the member statements.
    sqlite3_finalize(mode);
    if (step != SQLITE_ROW) Fail("cannot open");
    char* error = nullptr;
    if (sqlite3_exec(_db,
                     "CREATE TABLE IF NOT EXISTS prefs("
                     " key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;",
                     nullptr, nullptr, &error) != SQLITE_OK) {
      sqlite3_free(error);
      Fail("cannot open");
    }
    // Preparing resolves table and column names, so these must follow the creation of the table.
    _get = Prepare("SELECT type, value FROM prefs WHERE key = ?1");
    _has = Prepare("SELECT 1 FROM prefs WHERE key = ?1");
    // Setting an existing key replaces both type and value: a key that held the int 3 and is set
    // to "a" becomes a kString row.
    _set = Prepare(
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    _delete = Prepare("DELETE FROM prefs WHERE key = ?1");
    _deleteAll = Prepare("DELETE FROM prefs");
  } catch (...) {
    Close();
    throw;
  }
}

SqlitePlayerPrefsStore::~SqlitePlayerPrefsStore() { Close(); }

void SqlitePlayerPrefsStore::Close() {
  // Finalizing null does nothing, so this also works after a constructor that stopped halfway.
  // Statements go first, since sqlite3_close refuses a connection that still has some.
  for (sqlite3_stmt* s : {_get, _has, _set, _delete, _deleteAll}) sqlite3_finalize(s);
  _get = _has = _set = _delete = _deleteAll = nullptr;
  if (_db) sqlite3_close(_db);
  _db = nullptr;
}

void SqlitePlayerPrefsStore::Fail(const char* what) const {
  // There is no connection to ask when SQLite could not allocate one.
  const std::string cause = _db ? sqlite3_errmsg(_db) : "out of memory";
  throw std::runtime_error(std::string("stored settings ") + _file.string() + ": " + what + ": " + cause);
}

sqlite3_stmt* SqlitePlayerPrefsStore::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    Fail("cannot open");  // only the constructor prepares
  }
  return statement;
}

void SqlitePlayerPrefsStore::Step(sqlite3_stmt* statement, const char* what) {
  ResetOnExit reset{statement};
  // These statements return no rows, so SQLITE_DONE is the one success. Fail builds its message
  // before unwinding runs the reset.
  if (sqlite3_step(statement) != SQLITE_DONE) Fail(what);
}

std::optional<engine::PrefValue> SqlitePlayerPrefsStore::Get(const std::string& key) {
  ResetOnExit reset{_get};
  BindKey(_get, key);
  const int rc = sqlite3_step(_get);
  // No row means the key is not stored, which is an answer and not an error.
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) Fail("cannot read");
  switch (sqlite3_column_int(_get, 0)) {
    case kInt: return engine::PrefValue(static_cast<int>(sqlite3_column_int64(_get, 1)));
    case kFloat: return engine::PrefValue(static_cast<float>(sqlite3_column_double(_get, 1)));
    default: {
      // The text is fetched before its size so that the size counts the bytes of that text. The
      // pointer lasts only until the reset, hence the copy into a string; the explicit size keeps
      // embedded zero bytes.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_get, 1));
      const int size = sqlite3_column_bytes(_get, 1);
      return engine::PrefValue(std::string(text ? text : "", static_cast<size_t>(size)));
    }
  }
}

void SqlitePlayerPrefsStore::Set(const std::string& key, const engine::PrefValue& value) {
  BindKey(_set, key);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(_set, 2, kInt);
    // The value column has no declared type, so SQLite stores the number as bound, without
    // converting it.
    sqlite3_bind_int64(_set, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(_set, 2, kFloat);
    sqlite3_bind_double(_set, 3, *f);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_int(_set, 2, kString);
    sqlite3_bind_text(_set, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  Step(_set, "cannot write");
}

bool SqlitePlayerPrefsStore::Has(const std::string& key) {
  ResetOnExit reset{_has};
  BindKey(_has, key);
  const int rc = sqlite3_step(_has);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("cannot read");
  return rc == SQLITE_ROW;
}

void SqlitePlayerPrefsStore::Delete(const std::string& key) {
  BindKey(_delete, key);
  Step(_delete, "cannot delete");
}

void SqlitePlayerPrefsStore::DeleteAll() { Step(_deleteAll, "cannot delete"); }

void SqlitePlayerPrefsStore::Flush() {
  // Every change is already committed; moving the log into the main file only keeps it small.
  sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace runtime
