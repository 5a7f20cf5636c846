#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/debug.h"
#include "runtime/log/log_setup.h"
#include "tests/support/world/test_world.h"

using engine::Debug;
using engine::LogLevel;

namespace {

class LogTest : public ::testing::Test {
 protected:
  LogTest() { runtime::ConfigureLog({.console = false}); }
  static int Listen(engine::LogListener l) { return Debug::AddListener(std::move(l)); }
  testkit::TestWorld tw;
};

struct RedactCase {
  const char* in;
  const char* out;
};

TEST_F(LogTest, RedactsSensitiveValuesAndLeavesTheRest) {
  const RedactCase cases[] = {
      {"plain line without secrets", "plain line without secrets"},
      {"grant_type=password&username=ivan&password=qwerty12&client_id=qpulbr_dcczbk",
       "grant_type=password&username=ivan&password=***&client_id=qpulbr_dcczbk"},
      {"grant_type=refresh_token&client_secret=abc&refresh_token=r.t-1",
       "grant_type=refresh_token&client_secret=***&refresh_token=***"},
      {"PASSWORD=x y", "PASSWORD=*** y"},
      {"platform=android&deviceID=fcm:tok_en", "platform=android&deviceID=***"},
      {"/api?access_token=AAA&page=2", "/api?access_token=***&page=2"},
      {"password=&next=1", "password=&next=1"},
      {"password=\"a b\" rest", "password=\"***\" rest"},
      {R"({"email":"a@b.ru","password":"p\"w","pin":"1234"})", R"({"email":"a@b.ru","password":"***","pin":"***"})"},
      {R"({"Access_Token" : "xyz", "expires_in": 3600})", R"({"Access_Token" : "***", "expires_in": 3600})"},
      {R"({"pin":1234,"token":null,"secret":{"a":1}})", R"({"pin":***,"token":null,"secret":{"a":1}})"},
      {R"(body "{\"password\":\"hunter2\",\"x\":1}")", R"(body "{\"password\":\"***\",\"x\":1}")"},
      // A quote and a backslash inside the nested value: {"password":"p\"w\\x"} as a string.
      {R"(body "{\"password\":\"p\\\"w\\\\x\",\"x\":1}")", R"(body "{\"password\":\"***\",\"x\":1}")"},
      {"Received Registration Token: fcm-123 done", "Received Registration Token: *** done"},
      {"Authorization: Bearer eyJ.abc.def", "Authorization: Bearer ***"},
      {"authorization: Basic cXB1bGJyOnNlY3JldA== next", "authorization: Basic *** next"},
      {R"({"Authorization":"Bearer tok123"})", R"({"Authorization":"Bearer ***"})"},
      {"header Bearer abc.def, ok", "header Bearer ***, ok"},
      {"Spin: 3, pins=4, tokens=5, mytoken=6, 12:30", "Spin: 3, pins=4, tokens=5, mytoken=6, 12:30"},
      {"https://host/a=b:c", "https://host/a=b:c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Debug::Redact(c.in), c.out) << c.in;
}

TEST_F(LogTest, RegisteredSecretsAreReplacedEverywhere) {
  Debug::AddSecret("abc");  // too short to register
  Debug::AddSecret("s3cr3t");
  Debug::AddSecret("s3cr3t-long");  // overlaps the shorter one; must vanish whole
  EXPECT_EQ(Debug::Redact("x abc s3cr3ts3cr3t s3cr3t-long/"), "x abc ****** ***/");
}

// Secrets, listeners and sinks belong to the engine that registered them.
TEST(LogOfAnEngine, EndsWithTheEngine) {
  int heardByFirst = 0;
  {
    testkit::TestWorld first;
    runtime::ConfigureLog({.console = false});
    Debug::AddSecret("fresh");
    Debug::AddListener([&](LogLevel, const std::string&) { ++heardByFirst; });
    EXPECT_EQ(Debug::Redact("Refresh token"), "Re*** token");
    Debug::Log("first engine");
    EXPECT_EQ(heardByFirst, 1);
  }
  testkit::TestWorld next;
  EXPECT_EQ(Debug::Redact("Refresh token"), "Refresh token");
  EXPECT_TRUE(runtime::CurrentLogSettings().console);  // the next engine's own sinks
  runtime::ConfigureLog({.console = false});
  Debug::Log("next engine");
  EXPECT_EQ(heardByFirst, 1);
}

// A thread that logs while the engine ends reaches its listeners until the end and never after.
TEST(LogOfAnEngine, AWriterOnAnotherThreadOutlivesTheEngineSafely) {
  std::atomic<bool> stop{false};
  std::atomic<int> heard{0};
  std::atomic<bool> ended{false};
  std::atomic<int> heardAfterEnd{0};
  std::thread writer;
  runtime::ConfigureLog({.console = false});  // where lines go outside any engine
  {
    testkit::TestWorld tw;
    runtime::ConfigureLog({.console = false});
    Debug::AddListener([&](LogLevel, const std::string&) {
      heard.fetch_add(1);
      if (ended.load()) heardAfterEnd.fetch_add(1);
      std::this_thread::yield();
    });
    writer = std::thread([&] {
      while (!stop.load()) Debug::Log("from a worker");
    });
    while (heard.load() < 50) std::this_thread::yield();
  }
  ended.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.store(true);
  writer.join();
  EXPECT_EQ(heardAfterEnd.load(), 0);
}

TEST_F(LogTest, ListenersSeeRedactedLinesWithLevelsUntilRemoved) {
  std::vector<std::pair<LogLevel, std::string>> seen;
  int id = Listen([&](LogLevel l, const std::string& t) { seen.emplace_back(l, t); });
  Debug::AddSecret("topsecret");
  Debug::Log("info topsecret");
  Debug::LogWarning("warn password=1");
  Debug::LogError("err");
  Debug::RemoveListener(id);
  Debug::Log("after removal");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(LogLevel::Info, std::string("info ***")));
  EXPECT_EQ(seen[1], std::make_pair(LogLevel::Warning, std::string("warn password=***")));
  EXPECT_EQ(seen[2], std::make_pair(LogLevel::Error, std::string("err")));
  EXPECT_STREQ(engine::LogLevelName(LogLevel::Warning), "Warning");
}

TEST_F(LogTest, ListenerThatLogsNeitherDeadlocksNorLoops) {
  std::vector<std::string> seen;
  Listen([&](LogLevel, const std::string& t) {
    seen.push_back(t);
    Debug::Log("echo of " + t);  // logs every line it sees
  });
  std::vector<std::string> other;
  Listen([&](LogLevel, const std::string& t) { other.push_back(t); });
  Debug::Log("first");
  // The echo reaches listeners after the line that caused it; the echo of the echo does not.
  const std::vector<std::string> expected = {"first", "echo of first"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(other, expected);
  Debug::Log("second");
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(LogTest, ListenerMayRemoveItselfAndAThrowingListenerDoesNotStopOthers) {
  int selfId = 0, calls = 0, others = 0;
  selfId = Debug::AddListener([&](LogLevel, const std::string&) {
    ++calls;
    Debug::RemoveListener(selfId);
  });
  Listen([](LogLevel, const std::string&) { throw std::runtime_error("bad listener"); });
  Listen([&](LogLevel, const std::string&) { ++others; });
  Debug::Log("one");
  Debug::Log("two");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(others, 2);  // "log listener failed" goes to the sinks only
}

TEST_F(LogTest, ConcurrentWritersAndListenerChurn) {
  std::atomic<int> total{0};
  std::atomic<int> afterRemoval{0};
  Listen([&](LogLevel, const std::string& t) {
    EXPECT_EQ(t.find("hunter22"), std::string::npos);
    total.fetch_add(1);
  });
  Debug::AddSecret("hunter22");
  const int threads = 4, lines = 500;
  std::vector<std::thread> writers;
  for (int w = 0; w < threads; ++w) {
    writers.emplace_back([=] {
      for (int i = 0; i < lines; ++i) Debug::Log("worker " + std::to_string(w) + " hunter22 " + std::to_string(i));
    });
  }
  for (int round = 0; round < 50; ++round) {
    std::atomic<bool> gone{false};
    int id = Debug::AddListener([&](LogLevel, const std::string&) {
      if (gone.load()) afterRemoval.fetch_add(1);
      std::this_thread::yield();
    });
    std::this_thread::yield();
    Debug::RemoveListener(id);
    gone.store(true);
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(total.load(), threads * lines);
  EXPECT_EQ(afterRemoval.load(), 0);
}

TEST_F(LogTest, FileSinkGetsRedactedLinesAndConsoleCanBeSilenced) {
  auto dir = std::filesystem::temp_directory_path() / ("h3log_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto file = runtime::DefaultLogFile(dir / "data");
  runtime::ConfigureLog({.console = true, .file = file});
  Debug::AddSecret("client-secret-value");

  ::testing::internal::CaptureStderr();
  Debug::LogError("to both client-secret-value");
  runtime::SetConsoleLogEnabled(false);
  Debug::Log("file only");
  runtime::FlushLog();
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("to both ***"), std::string::npos) << console;
  EXPECT_EQ(console.find("file only"), std::string::npos) << console;

  std::ifstream in(file);
  std::stringstream body;
  body << in.rdbuf();
  EXPECT_NE(body.str().find("[error] to both ***"), std::string::npos) << body.str();
  EXPECT_NE(body.str().find("file only"), std::string::npos);
  EXPECT_EQ(body.str().find("client-secret-value"), std::string::npos);

  EXPECT_THROW(runtime::ConfigureLog({.console = false, .file = "/proc/no/such/dir/log"}), std::runtime_error);
  EXPECT_EQ(runtime::CurrentLogSettings().file, file);  // old sinks kept
  runtime::ConfigureLog({.console = false});
  std::filesystem::remove_all(dir);
}

}  // namespace
