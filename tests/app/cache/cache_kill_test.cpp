// Kills a process that is downloading pictures into the cache, at random moments, and checks
// after every kill that the index reads and that every file it names is exactly what the server
// sent: a crash may lose a download, never serve a torn or foreign one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/crypto.h"
#include "tests/app/cache/cache_test_kit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPictures = 300;
constexpr int kKills = 30;

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

class CacheKillTest : public ::testing::Test {
 protected:
  CacheKillTest() : folder(fs::temp_directory_path() / ("companion-kill-" + std::to_string(::getpid()))) {
    fs::remove_all(folder);
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "/pic/" + std::to_string(i) + ".png";
      pictures[path] = cachetest::Png(96, 96, static_cast<uint8_t>(i * 10));
      byKey[crypto::HashText(server.Url(path))] = path;
    }
    // Slow, piecemeal answers, so that kills land in the middle of downloads and writes.
    server.SetHandler([this](const testkit::RecordedRequest& r) {
      auto it = pictures.find(r.path);
      if (it == pictures.end()) return testkit::ScriptedResponse{.status = 404};
      return testkit::ScriptedResponse{
          .status = 200, .body = it->second, .contentType = "image/png", .chunkSize = 2048, .chunkDelay = 1ms};
    });
  }
  ~CacheKillTest() override {
    server.SetHandler({});
    fs::remove_all(folder);
  }

  std::vector<std::string> ChildArgs() const {
    return {CACHE_KILL_CHILD, folder.string(), server.caFile(), server.Url(""), std::to_string(kPictures)};
  }

  // Every entry's file is the server's picture; returns the number of entries.
  size_t CheckIndex() {
    const fs::path index = folder / "CacheData.json";
    if (!fs::exists(index)) return 0;
    const std::string text = cachetest::ReadFile(index);
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << "index does not read: " << text;
    if (!parsed.is_object()) return 0;
    for (auto& [key, version] : parsed.items()) {
      auto it = byKey.find(key);
      EXPECT_NE(it, byKey.end()) << "unknown entry " << key;
      if (it == byKey.end()) continue;
      EXPECT_EQ(cachetest::ReadFile(folder / key), pictures[it->second]) << "entry " << it->second << " is torn";
    }
    return parsed.size();
  }

  testkit::HttpsServer server;
  std::map<std::string, std::string> pictures;  // path -> bytes
  std::map<std::string, std::string> byKey;     // cache key -> path
  fs::path folder;
};

TEST_F(CacheKillTest, KilledDownloadsNeverLeaveAnIndexedFileThatDiffersFromTheServers) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(5, 160);
  const auto started = std::chrono::steady_clock::now();
  int midway = 0;  // kills that came before the set was complete
  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    const pid_t pid = Spawn(ChildArgs());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (CheckIndex() < static_cast<size_t>(kPictures)) {
      ++midway;
    } else {
      // A fast machine completes the set within a few kills; start it afresh so that the
      // later kills land in the middle of downloads too.
      fs::remove_all(folder);
    }
    if (std::chrono::steady_clock::now() - started > 20s) break;  // bounded on a loaded machine
  }
  // Then a run that is left alone finishes the set.
  const pid_t pid = Spawn(ChildArgs());
  ASSERT_GT(pid, 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(CheckIndex(), static_cast<size_t>(kPictures));
  EXPECT_GE(midway, 10) << "too few kills landed before the end";
  // No temporary file is left.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

}  // namespace
