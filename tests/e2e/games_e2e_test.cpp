// The games of the seed end to end: the list a level-1 account sees, the download with its
// progress, the runner played by scenario with a fixed seed, its best score, and a download
// that the server breaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

using e2e::json;

// Opens the games list and downloads the runner.
const char* const kDownload = R"(event Menu_Game
until view Entertainment
expect Ловец звёзд
dump
press Canvas/Entertainment/List/OstrelRunner/Load/Download
wait 0.5
dump
expect Играть
dump
)";

// Opens the runner, passes its tutorial, changes lanes and plays until the game is over.
const char* const kPlay = R"(press Canvas/Entertainment/List/OstrelRunner/Start
until analytics Android_Btn_Open_OstrelRunner
expect Как играть
press OstrelRunner/Canvas/Tutorial/Swipe/Next
expect Сердечки
press OstrelRunner/Canvas/Tutorial/Hearts/Next
until runner start
swipe 400 0
wait 1
swipe -400 0
wait 1
swipe -400 0
until runner gameover 120
quit
)";

// The game again on an install that has it: no tutorial, straight into the game.
const char* const kPlayAgain = R"(until view Sunflower
event Menu_Game
until view Entertainment
expect Играть
press Canvas/Entertainment/List/OstrelRunner/Start
until runner start
until runner gameover 120
quit
)";

std::vector<json> RunnerRecords(const std::vector<json>& trace) {
  std::vector<json> out;
  for (const json& r : e2e::All(trace, "runner")) out.push_back({{"name", r["name"]}, {"value", r["value"]}});
  return out;
}

// The control at `path` in the `screen`-th dump (the last one by default); null when not shown.
json Control(const std::vector<json>& trace, const std::string& path, int screen = -1) {
  const std::vector<json> screens = e2e::All(trace, "screen");
  if (screens.empty()) return nullptr;
  const json& s = screens.at(screen < 0 ? screens.size() - 1 : screen);
  for (const json& c : s.at("controls"))
    if (c.value("path", "") == path) return c;
  return nullptr;
}

bool PrefsWritten(const std::vector<json>& trace, const std::string& key) {
  for (const json& r : e2e::All(trace, "prefs"))
    if (r.value("key", "") == key) return true;
  return false;
}

bool LogHas(const std::vector<json>& trace, const std::string& part) {
  for (const json& r : e2e::All(trace, "log"))
    if (r.value("text", "").find(part) != std::string::npos) return true;
  return false;
}

int LastScore(const std::vector<json>& trace) {
  int score = -1;
  for (const json& r : e2e::All(trace, "runner"))
    if (r["name"] == "score") score = r["value"].get<int>();
  return score;
}

std::vector<json> RecordWrites(const std::vector<json>& trace) {
  std::vector<json> out;
  for (const json& r : e2e::All(trace, "prefs"))
    if (r["key"] == "OstrelRunnerRecord") out.push_back(r);
  return out;
}

class GamesE2E : public e2e::CompanionRun {};

TEST_F(GamesE2E, ALevelOneAccountDownloadsAndPlaysTheRunnerAndTheSameSeedPlaysTheSameGame) {
  StartServer([](devserver::ServerOptions& o) {
    // Slow enough on loopback for the progress bar to be seen between 0 and 1.
    o.faults.bandwidthBytesPerSecond = 40000;
    o.faults.bandwidthPathPrefix = "/storage/addressables/Android/OstrelRunner";
  });
  const std::string script = std::string(e2e::kSignUp) + kDownload + kPlay;
  e2e::RunResult first = RunScript(script, "--seed 1");
  ASSERT_EQ(first.code, 0) << first.err;
  const auto& t = first.trace;

  // The list: the runner to download, the second game locked below level 5.
  const json locked = Control(t, "Canvas/Entertainment/List/StarCatcher/Locked", 0);
  ASSERT_FALSE(locked.is_null());
  EXPECT_NE(Control(t, "Canvas/Entertainment/List/StarCatcher/DescriptionLock", 0).value("text", "").find("5 уровня"),
            std::string::npos);
  EXPECT_FALSE(Control(t, "Canvas/Entertainment/List/OstrelRunner/Load/Download", 0).is_null());
  EXPECT_TRUE(Control(t, "Canvas/Entertainment/List/StarCatcher/Load/Download", 0).is_null());
  // Downloading: the bar between its ends, then the start button.
  const json progress = Control(t, "Canvas/Entertainment/List/OstrelRunner/Load/Progress", 1);
  ASSERT_FALSE(progress.is_null());
  EXPECT_GT(progress.value("value", 0.0), 0.0);
  EXPECT_LT(progress.value("value", 1.0), 1.0);
  EXPECT_FALSE(Control(t, "Canvas/Entertainment/List/OstrelRunner/Start", 2).is_null());

  const json* load = e2e::Find(t, "analytics", "Android_Btn_Load_OstrelRunner");
  const json* open = e2e::Find(t, "analytics", "Android_Btn_Open_OstrelRunner");
  ASSERT_TRUE(load && open);
  EXPECT_LT(load->value("frame", 0), open->value("frame", 0));
  EXPECT_TRUE(e2e::Has(t, "scene", "Бег Острела", "activate"));
  EXPECT_TRUE(e2e::Has(t, "popup", "MissionWin", "show"));

  // The tutorial once, lanes by swipes, three hits and the end, the score stored.
  EXPECT_TRUE(PrefsWritten(t, "OstrelRunnerTutorial"));
  std::vector<json> lanes;
  for (const json& r : e2e::All(t, "runner"))
    if (r["name"] == "lane") lanes.push_back(r["value"]);
  EXPECT_EQ(lanes, (std::vector<json>{1, 0, 1, 2}));
  EXPECT_TRUE(e2e::Has(t, "haptic", "SoftImpact"));
  const std::vector<json> records = RunnerRecords(t);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), (json{{"name", "state"}, {"value", "gameover"}}));
  EXPECT_EQ(records[records.size() - 2], (json{{"name", "health"}, {"value", 0}}));
  const int score = LastScore(t);
  std::vector<json> writes = RecordWrites(t);
  if (score > 0) {
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["value"], score);
  }

  // A fresh install with the same seed plays the same game.
  StopServer();
  std::filesystem::remove_all(DataDir());
  std::filesystem::remove_all(Folder() / "server");
  StartServer();
  e2e::RunResult second = RunScript(script, "--seed 1");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(RunnerRecords(second.trace), records);
}

TEST_F(GamesE2E, ABetterScoreReplacesTheRecordAndAWorseOneDoesNot) {
  StartServer();
  e2e::RunResult first = RunScript(std::string(e2e::kSignUp) + kDownload + kPlay, "--seed 8");
  ASSERT_EQ(first.code, 0) << first.err;
  int best = LastScore(first.trace);
  bool better = false, worse = false;
  // Other seeds play other games: these give a better score, then a worse one.
  for (int seed : {1, 3}) {
    e2e::RunResult again = RunScript(kPlayAgain, "--seed " + std::to_string(seed));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_FALSE(PrefsWritten(again.trace, "OstrelRunnerTutorial"));  // shown once per device
    const int score = LastScore(again.trace);
    const std::vector<json> writes = RecordWrites(again.trace);
    if (score > best) {
      better = true;
      ASSERT_EQ(writes.size(), 1u) << "seed " << seed;
      EXPECT_EQ(writes[0]["value"], score);
      best = score;
    } else {
      worse = worse || score < best;
      EXPECT_TRUE(writes.empty()) << "seed " << seed << ": " << score << " after " << best;
    }
  }
  EXPECT_TRUE(better);
  EXPECT_TRUE(worse);
  e2e::RunResult list =
      RunScript("until view Sunflower\nevent Menu_Game\nuntil view Entertainment\nexpect Играть\ndump\nquit\n");
  ASSERT_EQ(list.code, 0) << list.err;
  const json record = Control(list.trace, "Canvas/Entertainment/List/OstrelRunner/Record");
  ASSERT_FALSE(record.is_null());
  EXPECT_EQ(record.value("text", ""), std::to_string(best));
}

TEST_F(GamesE2E, ABrokenDownloadLeavesTheGameToDownloadAndALaterPressSucceeds) {
  StartServer();
  devserver::FaultConfig broken;
  broken.errorNext = 20;
  broken.pathPrefix = "/storage/addressables/Android/OstrelRunner";
  Server().SetFaults(broken);
  const std::string script = std::string(e2e::kSignUp) + R"(event Menu_Game
until view Entertainment
expect Скачать
press Canvas/Entertainment/List/OstrelRunner/Load/Download
expect Скачай игру
wait 0.5
dump
quit
)";
  e2e::RunResult failed = RunScript(script);
  ASSERT_EQ(failed.code, 0) << failed.err;
  EXPECT_TRUE(LogHas(failed.trace, "Game OstrelRunner was not downloaded"));
  EXPECT_FALSE(LogHas(failed.trace, "Game OstrelRunner was downloaded"));
  const json button = Control(failed.trace, "Canvas/Entertainment/List/OstrelRunner/Load/Download");
  ASSERT_FALSE(button.is_null());
  EXPECT_TRUE(button.value("interactable", false));
  EXPECT_TRUE(Control(failed.trace, "Canvas/Entertainment/List/OstrelRunner/Start").is_null());

  Server().SetFaults({});
  e2e::RunResult later = RunScript(R"(until view Sunflower
event Menu_Game
until view Entertainment
expect Скачать
press Canvas/Entertainment/List/OstrelRunner/Load/Download
expect Играть
quit
)");
  ASSERT_EQ(later.code, 0) << later.err;
  EXPECT_TRUE(LogHas(later.trace, "Game OstrelRunner was downloaded"));
}

}  // namespace
