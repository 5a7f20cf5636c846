// The companion executable against the reference server, on the screens kept on the content
// storage: an online object opened from the main view (downloaded once per run, from the cache
// after a restart) and a theme bundle fetched from the settings view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::json;
using e2e::Requests;
using e2e::RunResult;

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

class OnlineScreensEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override { StartServer(); }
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
  Server().SetFaults(down);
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

  const std::string hash = ManifestHash(SeedContent() / "vessa/MobileApp/Bundles/Android/winter.manifest");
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
