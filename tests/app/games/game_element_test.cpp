// A game of the list: its record merged with the server's, its states, and a download that
// fails or is pressed twice.
#include "app/games/game_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using TesmarGroup::GameModule::DataGame;
using TesmarGroup::GameModule::GameElement;
using Status = GameElement::GameStatus;

namespace {

// Builds a GameElement by hand, with each label, part and button as a child of one root object,
// and captures the log. Tests pass a game to Initialize and read the state from the parts and the
// log lines.
class GameElementTest : public ::testing::Test {
 protected:
  GameElementTest() {
    tw.LoadEmptyScene();
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { log.push_back(text); });
    auto* root = GameObject::Create("Element");
    element = root->AddComponent<GameElement>();
    auto label = [&](const char* name) { return GameObject::Create(name, root)->AddComponent<Text>(); };
    element->gameName = label("Name");
    element->gameRecord = label("Record");
    element->gameDescription = label("Description");
    element->gameDescriptionLock = label("DescriptionLock");
    auto part = [&](const char* name) {
      GameObject* o = GameObject::Create(name, root);
      // Parts start switched off, so one found active was switched on by the element.
      o->SetActive(false);
      return o;
    };
    element->locked = part("Locked");
    element->gameButtonLock = part("LockButton");
    element->startGameButton = part("Start");
    element->loadGameButton = part("Load");
    element->txtDowload = part("TxtDownload");
    element->dowload = GameObject::Create("Download", root)->AddComponent<Button>();
    element->dowloadProgressor = GameObject::Create("Progress", root)->AddComponent<Slider>();
  }
  ~GameElementTest() override { Debug::RemoveListener(_log); }

  // With available false the element ends up Locked, otherwise its state depends on the content.
  // The code also forms the key of the stored record, OstrelRunnerRecord.
  static std::shared_ptr<DataGame> Game(bool available, int record) {
    auto game = std::make_shared<DataGame>();
    game->code = "OstrelRunner";
    game->gameName = "Бег Острела";
    game->descriptionLock = "Доступно с 5 уровня.";
    game->status = available;
    game->record = record;
    return game;
  }
  int Count(const std::string& part) const {
    int n = 0;
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    for (auto& l : log) n += l.find(part) != std::string::npos;
    return n;
  }

  testkit::TestWorld tw;
  GameElement* element = nullptr;
  std::vector<std::string> log;
  int _log = 0;
};

TEST_F(GameElementTest, TheServersRecordOnlyRaisesTheStoredOne) {
  struct Case {
    int stored;  // -1: none
    int server;
    int shown;
    bool written;
  };
  // The higher record wins: 12 against 30 shows and stores 30, while 40 against 30 keeps 40. With
  // nothing stored and 0 from the server, 0 is shown.
  for (const Case& c : {Case{12, 30, 30, true}, Case{40, 30, 40, false}, Case{-1, 0, 0, false}}) {
    // The cases share one key, so what the previous one stored has to go first.
    PlayerPrefs::DeleteAll();
    if (c.stored >= 0) PlayerPrefs::SetInt("OstrelRunnerRecord", c.stored);
    element->Initialize(Game(false, c.server));
    EXPECT_EQ(element->gameRecord->text, std::to_string(c.shown));
    // The key may exist only if it was there before or the server's record was higher. The third
    // case therefore checks that a record of 0 creates no key.
    EXPECT_EQ(PlayerPrefs::HasKey("OstrelRunnerRecord"), c.written || c.stored >= 0);
    EXPECT_EQ(PlayerPrefs::GetInt("OstrelRunnerRecord"), c.shown);
  }
}

TEST_F(GameElementTest, ALockedGameShowsItsLockAndNeverAsksTheContent) {
  element->Initialize(Game(false, 0));
  // Gives a size request, if one were made, a few frames to reach the log before its absence is
  // checked.
  tw.Step(3);
  EXPECT_EQ(element->gameStatus, Status::Locked);
  EXPECT_TRUE(element->locked->activeSelf());
  EXPECT_TRUE(element->gameButtonLock->activeSelf());
  EXPECT_EQ(element->gameDescriptionLock->text, "Доступно с 5 уровня.");
  EXPECT_EQ(Count("need download"), 0);
  element->DownloadGame();  // a locked game downloads nothing
  EXPECT_FALSE(element->downloading());
  // Initialize renames the object, created as Element, to the code of the game.
  EXPECT_EQ(element->gameObject()->name(), "OstrelRunner");
}

TEST_F(GameElementTest, AFailedDownloadReturnsToDownloadWithTheButtonUsable) {
  element->Initialize(Game(true, 0));
  EXPECT_EQ(element->gameStatus, Status::NotDownload);
  // The status is set at once, but the size is answered later, so the buttons are checked only
  // after this line has appeared.
  ASSERT_TRUE(tw.StepUntil([&] { return Count("download size is unknown") > 0; }, 60));  // no catalogue here
  EXPECT_TRUE(element->loadGameButton->activeSelf());
  EXPECT_FALSE(element->startGameButton->activeSelf());

  element->DownloadGame();  // no content configured: the download fails
  // The failure also arrives over several frames; downloading() turning false marks its end.
  ASSERT_TRUE(tw.StepUntil([&] { return !element->downloading(); }, 600));
  EXPECT_EQ(Count("Game OstrelRunner was not downloaded"), 1);
  // Not matched by the failure line, which reads "was not downloaded".
  EXPECT_EQ(Count("Game OstrelRunner was downloaded"), 0);
  EXPECT_EQ(element->gameStatus, Status::NotDownload);
  EXPECT_TRUE(element->dowload->interactable);
  EXPECT_TRUE(element->txtDowload->activeSelf());
  // The progress bar has to go when the button and its caption come back, or the game would still
  // look as if it were loading.
  EXPECT_FALSE(element->dowloadProgressor->gameObject()->activeSelf());
  EXPECT_FALSE(element->startGameButton->activeSelf());
  element->OpenGameScene();  // not open: nothing to open
  tw.Step(3);
  // A call that tried to open the scene and failed would leave this line.
  EXPECT_EQ(Count("could not be opened"), 0);
}

}  // namespace
