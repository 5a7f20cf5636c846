// The seed's games as the content storage ships them: every file checks, and a game plays
// headless from its tutorial to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TesmarGroup.Runner.Ostrel/tutorial.h"
#include "TesmarGroup.Runner/game_facade.h"
#include "TesmarGroup.Runner/health_system.h"
#include "platform/engine/camera.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/random.h"
#include "runtime/content/content_loader.h"
#include "tests/app/runner/runner_fixture.h"

using namespace engine;
using namespace TesmarGroup::Runner;

namespace {

// The pictures are drawn when the seed is made: any sprite path reads as a small PNG here.
class AnyPicture : public runtime::AssetSource {
 public:
  // Only paths below sprites/ are answered; anything else counts as absent.
  std::optional<std::string> Read(std::string_view path) const override {
    if (!path.starts_with("sprites/")) return std::nullopt;
    // The length is given because the literal holds zero bytes, and a string built without it
    // would end at the first one.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x46\0\0\0\x46", 24);  // 70 x 70
  }
};

class SeedGames : public runnertest::RunnerTest {
 protected:
  // Loads all template files of one game's folder. A directory is listed in no fixed order, so the
  // files must not depend on being loaded in a certain one. A failed ASSERT leaves only this
  // helper; the test goes on to its own check of the instance.
  void LoadGame(const std::string& code) {
    const std::filesystem::path folder = std::filesystem::path(COMPANION_SOURCE_DIR) / "devserver/seed/bundles" / code;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.path().filename().string().ends_with(".template.json")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      auto loaded = runtime::LoadTemplateFile(entry.path().filename().string(), text.str(), &pictures);
      ASSERT_TRUE(loaded) << loaded.Error();
    }
  }
  // Steps until `done`, at most `frames` frames.
  bool Play(const std::function<bool()>& done, int frames) { return tw.StepUntil(done, frames); }
  // Handed to the loader by address and kept as a member, so it lasts as long as the test.
  AnyPicture pictures;
};

TEST_F(SeedGames, OstrelRunnerRunsFromItsTutorialToGameOverAndKeepsTheBestScore) {
  LoadGame("OstrelRunner");
  Random::InitState(1);
  GameObject* game = Resources::Instantiate("OstrelRunner");
  ASSERT_NE(game, nullptr);
  tw.Step();
  auto* facade = game->Find("Game")->GetComponent<GameFacade>();
  // The game's own camera shows it, with its sprites' pixels.
  EXPECT_EQ(Camera::main(), game->Find("Camera")->GetComponent<Camera>());
  auto* figure = game->Find("Figure")->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(figure->sprite);
  auto* first = game->Find("Canvas/Tutorial/Swipe")->GetComponent<Ostrel::TutorialView>();
  EXPECT_TRUE(first->gameObject()->activeSelf());
  // The game must not start behind the tutorial: no start is recorded while the first popup is
  // showing.
  EXPECT_TRUE(std::find(changes.begin(), changes.end(), "state=start") == changes.end());
  first->HidePopup();
  // The second call on the same popup must not skip the next one, which is why Hearts is still
  // expected to be open.
  first->HidePopup();  // a double tap
  auto* second = game->Find("Canvas/Tutorial/Hearts")->GetComponent<Ostrel::TutorialView>();
  EXPECT_TRUE(second->gameObject()->activeSelf());
  second->HidePopup();
  // Closing the last popup starts the game, and it does so once.
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "state=start"), 1);

  // The figure gets no input, so the run ends by itself. changes.back() may be read here because
  // the start has already been recorded.
  ASSERT_TRUE(Play([&] { return changes.back() == "state=gameover"; }, 60 * 50 * 3));  // 3 minutes at 0.02
  EXPECT_EQ(std::count(changes.begin(), changes.end(), "health=0"), 1);
  EXPECT_EQ(game->Find("Game")->GetComponent<HealthSystem>()->Health(), 0);
  EXPECT_TRUE(game->Find("Canvas/GameOver")->activeSelf());
  EXPECT_TRUE(PlayerPrefs::HasKey("OstrelRunnerTutorial"));
  // The default of -1 tells a missing record from a best score of 0.
  const int best = PlayerPrefs::GetInt("OstrelRunnerRecord", -1);
  EXPECT_GE(best, 0);
  (void)facade;
}

TEST_F(SeedGames, StarCatcherStartsAtOnceAndCatchesStars) {
  LoadGame("StarCatcher");
  Random::InitState(2);
  GameObject* game = Resources::Instantiate("StarCatcher");
  ASSERT_NE(game, nullptr);
  // No popup is closed here: the game has to start by itself and catch a star within 3000 frames,
  // one minute.
  ASSERT_TRUE(Play([&] { return std::find(changes.begin(), changes.end(), "score=1") != changes.end(); }, 50 * 60));
  // Up to 30000 frames, ten minutes, are allowed for the end.
  ASSERT_TRUE(Play([&] { return changes.back() == "state=gameover"; }, 50 * 600));
  // A score of 1 was seen during this game, so the stored record cannot be lower.
  EXPECT_GE(PlayerPrefs::GetInt("StarCatcherRecord", 0), 1);
}

}  // namespace
