// One stored-settings write against one prepared SQLite upsert with its commit, at the
// same durability (WAL, synchronous=NORMAL).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/ratio_table.h"
#include "platform/engine/player_prefs.h"
#include "runtime/prefs/sqlite_store.h"
#include "tests/support/world/test_world.h"

namespace {

// Removes the -wal and -shm companions too, so that no old log meets a new database. The library
// may call a benchmark function several times in one process, hence with the same pid and path,
// and the plain CREATE TABLE below would fail on a file left by the previous call.
std::filesystem::path FreshFile(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("companion-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / name;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  return file;
}

void BM_PrefsWriteIntThenString(benchmark::State& state) {
  testkit::TestWorld tw;  // the store is the engine's and closes with it
  engine::PlayerPrefs::SetStore(std::make_shared<runtime::SqlitePlayerPrefsStore>(FreshFile("ours.sqlite3")));
  int i = 0;
  for (auto _ : state) {
    // The number changes on each write and the string does not; the raw loop follows the same
    // pattern, which keeps the two comparable.
    engine::PlayerPrefs::SetInt("counter", ++i);
    engine::PlayerPrefs::SetString("name", "value");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PrefsWriteIntThenString);

void BM_RawSqliteUpsertTwice(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(FreshFile("raw.sqlite3").c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     -1, &upsert, nullptr);
  // `bind` fills ?3, because the value is an integer for one key and text for the other.
  auto put = [&](const char* key, int type, auto bind) {
    // SQLITE_STATIC makes SQLite keep the pointer without a copy, so the text must live through
    // the step; string literals do.
    sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, type);
    bind();
    sqlite3_step(upsert);  // autocommit: one transaction per change
    // A statement that has been stepped refuses new bindings until it is reset.
    sqlite3_reset(upsert);
  };
  int i = 0;
  for (auto _ : state) {
    ++i;
    put("counter", 0, [&] { sqlite3_bind_int(upsert, 3, i); });
    put("name", 2, [&] { sqlite3_bind_text(upsert, 3, "value", -1, SQLITE_STATIC); });
  }
  // The statement goes first: sqlite3_close refuses a connection that still has unfinalized
  // statements.
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RawSqliteUpsertTwice);

}  // namespace

RATIO_GOAL("one stored-settings write (int, then string)", "BM_PrefsWriteIntThenString", "BM_RawSqliteUpsertTwice",
           1.2);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
