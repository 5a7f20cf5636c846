// Whole journeys of the companion executable against the in-process reference server: the
// connections they open, a second instance on the same data folder, and journeys repeated under
// the server's faults (errors, held answers, dropped connections, unparsable bodies, refused
// tokens) that must end without a crash or a hang, with an intact store and every failure shown
// or logged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::json;
using e2e::RunResult;
using Clock = std::chrono::steady_clock;

// What the stored settings hold: key to value (as text), "<encrypted>" and "***" kept as they are.
using Stored = std::map<std::string, std::string>;

// The application's stored settings in its data folder.
fs::path PrefsFile(const fs::path& data) { return data / "prefs.sqlite3"; }

std::string AsText(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Reads the store the way a new start would; fails the test when it does not open or check.
Stored ReadStore(const fs::path& file) {
  Stored stored;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "the store does not open: " << file << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return stored;
  }
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  EXPECT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") << file;
  sqlite3_finalize(check);
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
      stored[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] = text ? text : "";
    }
  } else {
    ADD_FAILURE() << "no settings table in " << file << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return stored;
}

// The settings a run's trace says it left, from what the store held before it.
Stored Replay(Stored stored, const std::vector<json>& trace) {
  for (const auto& r : trace) {
    if (r.value("kind", "") != "prefs") continue;
    const std::string key = r.value("key", "");
    if (key.empty()) {
      stored.clear();  // delete all
    } else if (r["value"].is_null()) {
      stored.erase(key);
    } else {
      stored[key] = AsText(r["value"]);
    }
  }
  return stored;
}

// Values the trace hides are compared by presence only.
void ExpectSameSettings(const Stored& expected, const Stored& actual, const std::string& run) {
  std::set<std::string> keys;
  for (const auto& [k, v] : expected) keys.insert(k);
  for (const auto& [k, v] : actual) keys.insert(k);
  for (const auto& key : keys) {
    const auto e = expected.find(key);
    const auto a = actual.find(key);
    ASSERT_TRUE(e != expected.end() && a != actual.end())
        << run << ": setting " << key << (e == expected.end() ? " stored but never written" : " written but lost");
    if (e->second != "<encrypted>" && e->second != "***") { EXPECT_EQ(a->second, e->second) << run << ": " << key; }
  }
}

// A failed request (no answer, or an error status) is followed by a popup, an error or warning
// in the log, or a log line naming the request's path.
void ExpectFailuresShown(const std::vector<json>& trace, const std::string& run) {
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const auto& r = trace[i];
    if (r.value("kind", "") != "request") continue;
    const auto status = r.value("status", 0);
    if (status >= 200 && status < 400) continue;
    std::string path = r.value("url", "");
    path = path.substr(0, path.find('?'));
    if (const auto host = path.find("://"); host != std::string::npos) path = path.substr(path.find('/', host + 3));
    bool shown = false;
    for (std::size_t j = i + 1; j < trace.size() && j <= i + 40 && !shown; ++j) {
      const auto& next = trace[j];
      const std::string kind = next.value("kind", "");
      const std::string level = next.value("level", "");
      shown = (kind == "popup" && next.value("action", "") == "show") ||
              (kind == "log" &&
               (level == "Error" || level == "Warning" || next.value("text", "").find(path) != std::string::npos));
    }
    EXPECT_TRUE(shown) << run << ": " << r.dump() << " was neither shown nor logged";
  }
}

class Journeys : public e2e::CompanionRun {
 protected:
  void SetUp() override {
    // The whole seed: the journeys' requests include the notification list, faults and all.
    withNotifications = true;
    StartServer([](devserver::ServerOptions& o) { o.faultSeed = 11; });
  }

  RunResult Run(const fs::path& data, const std::string& script, int killAfter = 60) {
    return RunScriptWith(script, {.timeoutSeconds = killAfter, .dataDir = data});
  }

  std::vector<json> ServerLog() const { return e2e::ReadRecords(Folder() / "server" / "requests.jsonl"); }
};

// Sign-up, profile, sign-out, sign-in, profile; each wait bounded by `wait` seconds.
std::string Journey(const std::string& user, int rounds, int wait) {
  const std::string w = " " + std::to_string(wait);
  std::string s = "until view Onboarding" + w +
                  "\n"
                  "press Canvas/Onboarding/Next\n"
                  "until view Registrate" +
                  w +
                  "\n"
                  "type Canvas/Registrate/Username " +
                  user +
                  "\n"
                  "type Canvas/Registrate/Email " +
                  user +
                  "@mail.ru\n"
                  "type Canvas/Registrate/Password Zv3zdочка-42\n"
                  "press Canvas/Registrate/SignUp\n"
                  "until status Authorize" +
                  w + "\nuntil view Sunflower" + w + "\n";
  for (int i = 0; i < rounds; ++i) {
    s += "press Canvas/Sunflower/Logout\n"
         "until view Registrate" +
         w +
         "\n"
         "press Canvas/Registrate/ToLogin\n"
         "until view Login" +
         w +
         "\n"
         "type Canvas/Login/Username " +
         user +
         "\n"
         "type Canvas/Login/Password Zv3zdочка-42\n"
         "press Canvas/Login/SignIn\n"
         "until status Authorize" +
         w + "\nuntil view Sunflower" + w + "\n";
  }
  return s + "quit\n";
}

TEST_F(Journeys, AWholeJourneyKeepsItsConnectionsOpen) {
  const RunResult r = Run(DataDir(), Journey("keeps_open", 5, 15));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto log = ServerLog();
  ASSERT_GT(log.size(), 15u) << "a journey long enough to outlast a short keep-alive";
  // Requests that overlap each need a connection: the start-up and the sign-up send several at
  // once. From the first sign-in of a round on, every request goes over a connection opened
  // before: none is closed under the app, whatever the number of requests.
  std::set<std::int64_t> connections;
  std::map<std::int64_t, int> carried;
  int grants = 0;
  for (const auto& entry : log) {
    const auto port = entry.at("remote_port").get<std::int64_t>();
    if (grants >= 2) {
      EXPECT_TRUE(connections.contains(port))
          << "a new connection for " << entry.value("path", "") << " in round " << grants - 1;
    }
    grants += entry.value("path", "") == "/oauth/token";
    connections.insert(port);
    ++carried[port];
  }
  EXPECT_GE(grants, 6) << "the sign-up's grant and one per round";
  int busiest = 0;
  for (const auto& [port, count] : carried) busiest = std::max(busiest, count);
  EXPECT_GT(busiest, static_cast<int>(log.size()) / 2) << "one connection carries most of the journey";
  RecordProperty("connections", static_cast<int>(connections.size()));
  RecordProperty("requests", static_cast<int>(log.size()));
}

TEST_F(Journeys, ASecondInstanceOnTheSameDataFolderIsRefused) {
  const fs::path data = DataDir();
  auto first = StartSession({.timeoutSeconds = 60, .dataDir = data});
  ASSERT_TRUE(first->started());
  ASSERT_TRUE(e2e::WaitUntil([&] { return !e2e::All(first->Trace(), "view").empty(); })) << first->Err();

  const RunResult second = Run(data, "until scene Main\nquit\n");
  EXPECT_EQ(second.code, 2);
  EXPECT_EQ(second.err, "companion: the data folder " + data.string() + " is in use by another companion\n");
  EXPECT_TRUE(second.trace.empty()) << "the second instance stopped before its first frame";

  first->Send("quit\n");
  EXPECT_EQ(first->Close(), 0) << first->Err();
  const RunResult third = Run(data, "until scene Main\nquit\n");
  EXPECT_EQ(third.code, 0) << "the folder is free once the first instance ends: " << third.err;
}

TEST_F(Journeys, ChaosJourneysNeitherCrashNorHangNorLoseTheStore) {
  // About one request in six meets a fault: a journey of a dozen requests mostly meets one or two.
  devserver::FaultConfig chaos;
  chaos.errorRate = 0.05;
  chaos.timeoutRate = 0.03;
  chaos.timeoutMs = 2000;  // held, but within the app's 10 s time-out
  chaos.dropRate = 0.03;
  chaos.unparsableRate = 0.05;
  // Every other journey has the faults on the REST paths only, and there meets one fault of each
  // kind in turn and a refused token on its first bearer call, so that every kind is met whatever
  // the dice say.
  const std::vector<std::string> kinds = {"error_next", "drop_next", "unparsable_next", "timeout_next"};
  // Eight journeys meet each forced kind once; more are started while time is left.
  const auto deadline = Clock::now() + std::chrono::seconds(50);
  int journeys = 0;
  int completed = 0;
  while (journeys < 12 && (journeys < 8 || Clock::now() < deadline)) {
    devserver::FaultConfig faults = chaos;
    if (journeys % 2 == 1) {
      faults.pathPrefix = "/api/";
      faults.Merge(json{{kinds[journeys / 2 % kinds.size()], 1}, {"unauthorized_next", 1}});
    }
    Server().SetFaults(faults);
    const fs::path data = Folder() / ("data-" + std::to_string(journeys));
    const std::string name = "journey " + std::to_string(journeys);

    const RunResult r = Run(data, Journey("chaos" + std::to_string(journeys) + "_kid", 1, 4), 40);
    ++journeys;
    // 0: the whole journey; 1: a step that did not come in time, named on standard error.
    ASSERT_TRUE(r.code == 0 || r.code == 1) << name << " ended with " << r.code << " (a crash or a hang): " << r.err;
    if (r.code == 1) { EXPECT_NE(r.err.find(": line "), std::string::npos) << name << ": " << r.err; }
    completed += r.code == 0;
    ExpectFailuresShown(r.trace, name);
    const Stored afterJourney = ReadStore(PrefsFile(data));
    ExpectSameSettings(Replay({}, r.trace), afterJourney, name);

    // A new start on what the journey left opens the store and keeps it.
    const RunResult again = Run(data, "wait 1\nquit\n", 40);
    ASSERT_EQ(again.code, 0) << name << ", restart: " << again.err;
    ExpectFailuresShown(again.trace, name + ", restart");
    ExpectSameSettings(Replay(afterJourney, again.trace), ReadStore(PrefsFile(data)), name + ", restart");
  }
  Server().SetFaults({});

  std::set<std::string> met;
  for (const auto& entry : ServerLog())
    if (entry.contains("fault")) met.insert(entry["fault"].get<std::string>());
  for (const char* kind : {"error", "drop", "unparsable", "held", "unauthorized"})
    EXPECT_TRUE(met.contains(kind)) << "no request met the fault " << kind;
  RecordProperty("journeys", journeys);
  RecordProperty("completed", completed);
}

}  // namespace
