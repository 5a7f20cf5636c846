// The companion executable against the reference server, on the screens kept on the content
// storage: an online object opened from the main view (downloaded once per run, from the cache
// after a restart) and a theme bundle fetched from the settings view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/server.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path FreshFolder() {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("companion-online-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<json> ReadTrace(const fs::path& file) {
  std::vector<json> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) records.push_back(std::move(j));
  }
  return records;
}

struct RunResult {
  int code = -1;
  std::vector<json> trace;
  std::string err;
};

std::vector<json> Requests(const std::vector<json>& trace, const std::string& urlEnd) {
  std::vector<json> found;
  for (auto& r : trace)
    if (r.value("kind", "") == "request" && r.value("url", "").ends_with(urlEnd)) found.push_back(r);
  return found;
}

std::vector<json> TemplateSwitches(const std::vector<json>& trace, const std::string& name) {
  std::vector<json> found;
  for (auto& r : trace)
    if (r.value("kind", "") == "scene" && r.value("name", "") == name && r.value("template", false)) found.push_back(r);
  return found;
}

// The value on the sixth line of a manifest ("key: value").
std::string ManifestHash(const fs::path& manifest) {
  std::ifstream in(manifest);
  std::string line;
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  const auto colon = line.find(':');
  std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

class OnlineScreensEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    _content = new fs::path(FreshFolder() / "content");
    const std::string command =
        std::string(COMPANION_SOURCE_DIR "/devserver/seed/make-content ") + Quote(*_content) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the seed script failed";
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(_content->parent_path(), ignored);
    delete _content;
  }

  void SetUp() override {
    devserver::ServerOptions o;
    o.dataDir = _folder / "server";
    o.contentDir = *_content;
    o.passwordIterations = 1000;
    _server = std::make_unique<devserver::Server>(o);
    _server->Start();
    std::ofstream(_folder / "app.json") << _server->AppConfig().dump();
  }
  void TearDown() override {
    if (_server) _server->Stop();
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(_folder, ignored);
  }

  RunResult RunScript(const std::string& script) {
    const int n = ++_runs;
    const fs::path file = _folder / ("scenario-" + std::to_string(n) + ".txt");
    const fs::path trace = _folder / ("trace-" + std::to_string(n) + ".jsonl");
    const fs::path err = _folder / ("stderr-" + std::to_string(n) + ".txt");
    std::ofstream(file) << script;
    // `timeout` keeps a stuck run from holding the test; scenarios bound their own waits.
    const std::string command = "timeout -s KILL 90 " + Quote(COMPANION_EXE) + " --config " +
                                Quote(_folder / "app.json") + " --data-dir " + Quote(_folder / "data") +
                                " --fps 120 --trace " + Quote(trace) + " --script " + Quote(file) + " 2>" + Quote(err) +
                                " >/dev/null";
    RunResult r;
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.trace = ReadTrace(trace);
    r.err = ReadAll(err);
    return r;
  }

  static inline fs::path* _content = nullptr;
  fs::path _folder = FreshFolder();
  std::unique_ptr<devserver::Server> _server;
  int _runs = 0;
};

TEST_F(OnlineScreensEndToEnd, PostersDownloadOncePerRunAndOpenFromTheCacheAfterARestartOffline) {
  RunResult first = RunScript(R"(
until scene Main 40
event Open_Posters
until scene Posters 30
event Close_Posters
until scene Posters
event Open_Posters
until scene Posters
quit
)");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(Requests(first.trace, "/Scenes/posters_arscan").size(), 1u);
  EXPECT_EQ(Requests(first.trace, "/Scenes/posters_arscan.manifest").size(), 1u);
  std::vector<std::string> actions;
  for (auto& r : TemplateSwitches(first.trace, "Posters")) actions.push_back(r["action"]);
  ASSERT_EQ(actions, (std::vector<std::string>{"activate", "deactivate", "activate"}));
  // The loading screen covers the download and goes as the screen comes.
  const int64_t opened = TemplateSwitches(first.trace, "Posters")[0]["frame"];
  std::vector<std::pair<std::string, int64_t>> covering;
  for (auto& r : first.trace)
    if (r.value("kind", "") == "popup" && r.value("name", "") == "LoadingScreen")
      covering.emplace_back(r["action"], r["frame"]);
  ASSERT_GE(covering.size(), 2u);
  EXPECT_EQ(covering[0].first, "show");
  EXPECT_EQ(covering[1].first, "hide");
  EXPECT_LE(covering[1].second, opened);
  // The other online screens stay where they are.
  EXPECT_TRUE(Requests(first.trace, "/Scenes/plintoworld").empty());
  EXPECT_TRUE(TemplateSwitches(first.trace, "PlintoWorld").empty());

  // Every answer of the screens' storage fails now: whatever opens comes from the cache.
  devserver::FaultConfig down;
  down.errorRate = 1;
  down.pathPrefix = "/storage/plinto/";
  _server->SetFaults(down);
  RunResult second = RunScript(R"(
until scene Main 40
offline
event Open_Posters
until scene Posters 30
quit
)");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(Requests(second.trace, "/Scenes/posters_arscan").empty());
  EXPECT_TRUE(Requests(second.trace, "/Scenes/posters_arscan.manifest").empty());
  ASSERT_EQ(TemplateSwitches(second.trace, "Posters").size(), 1u);
  EXPECT_EQ(TemplateSwitches(second.trace, "Posters")[0]["action"], "activate");
}

TEST_F(OnlineScreensEndToEnd, TheWinterButtonFetchesTheThemeStoresItsHashAndAsksForARestart) {
  RunResult r = RunScript(R"(
until scene Main 40
event Open_Settings
until view Settings
press Canvas/Settings/winter
until popup PopupOK 30
wait 1
quit
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto bundle = Requests(r.trace, "/storage/vessa/MobileApp/Bundles/Android/winter");
  ASSERT_EQ(bundle.size(), 1u);
  EXPECT_EQ(bundle[0]["status"], 200);
  EXPECT_EQ(Requests(r.trace, "/storage/vessa/MobileApp/Bundles/Android/winter.manifest").size(), 1u);
  EXPECT_TRUE(Requests(r.trace, "/Android/summer").empty());

  const std::string hash = ManifestHash(*_content / "vessa/MobileApp/Bundles/Android/winter.manifest");
  ASSERT_EQ(hash.size(), 32u);
  bool stored = false;
  for (auto& rec : r.trace)
    stored |= rec.value("kind", "") == "prefs" && rec.value("key", "") == "HashBunle Themes" &&
              rec.value("value", "") == hash;
  EXPECT_TRUE(stored) << "the manifest's hash is stored under the theme object's name";

  bool restart = false;
  for (auto& rec : r.trace)
    restart |= rec.value("kind", "") == "popup" && rec.value("name", "") == "PopupOK" &&
               rec.value("action", "") == "show" && rec["message"] == "Перезапусти приложение, чтобы тема применилась";
  EXPECT_TRUE(restart);
}

}  // namespace
