// The companion executable leaves its process without the libraries' exit handlers once the run
// has shut down: what the run wrote last (a setting, the trace, the log) is on disk all the same,
// and the exit codes stand.
#include <gtest/gtest.h>

#include <string>

#include "e2e/companion_run.h"
#include "runtime/prefs/sqlite_store.h"

namespace {

using e2e::json;

// The last complete line of `text`; empty when the text does not end with a line break.
std::string LastLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return {};
  const std::string body = text.substr(0, text.size() - 1);
  const size_t cut = body.rfind('\n');
  return cut == std::string::npos ? body : body.substr(cut + 1);
}

class ProcessExitEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override { StartServer(); }
};

TEST_F(ProcessExitEndToEnd, WhatTheRunWroteJustBeforeQuitIsOnDisk) {
  // The first start stores "FirstStart" when it routes to onboarding, in the frame the quit acts.
  const auto run = RunScript("until view Onboarding 40\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  json stored;
  for (const json& r : e2e::All(run.trace, "prefs"))
    if (r.value("key", "") == "FirstStart") stored = r;
  ASSERT_FALSE(stored.is_null()) << run.traceText;
  {
    runtime::SqlitePlayerPrefsStore store(runtime::SqlitePlayerPrefsStore::DefaultFile(DataDir()));
    const auto value = store.Get("FirstStart");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, engine::PrefValue(1));
  }

  // The trace ends with a whole record, from the frame the quit acted in or later.
  const std::string last = LastLine(run.traceText);
  ASSERT_FALSE(last.empty()) << "the trace ends inside a line";
  const json lastRecord = json::parse(last, nullptr, false);
  ASSERT_FALSE(lastRecord.is_discarded()) << last;
  EXPECT_GE(lastRecord.value("frame", int64_t{-1}), stored.value("frame", int64_t{0}));

  // The log file ends with the run's last logged line.
  const auto logged = e2e::All(run.trace, "log");
  ASSERT_FALSE(logged.empty());
  const std::string logText = e2e::ReadAll(DataDir() / "companion.log");
  const std::string lastLogLine = LastLine(logText);
  ASSERT_FALSE(lastLogLine.empty()) << "the log ends inside a line";
  const std::string text = logged.back().value("text", "");
  const std::string lastOfText = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  EXPECT_NE(lastLogLine.find(lastOfText), std::string::npos) << lastLogLine << " / " << text;
}

TEST_F(ProcessExitEndToEnd, ExitCodesStand) {
  // A scenario that fails still ends with 1 and says why on standard error.
  const auto failed = RunScript("until view Onboarding 40\nuntil view Nowhere 0.2\n");
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find("line 2: until view Nowhere 0.2"), std::string::npos) << failed.err;
  // Unusable options end with 2.
  EXPECT_EQ(RunScript("quit\n", "--fps -1").code, 2);
}

}  // namespace
