/*
 * Checks the runner's parts in isolation: game clock, health, scores, spawning, background, level
 * changes and camera fitting. The tests build small object trees in the scene the fixture loads,
 * wire the references by hand and start the services themselves. Time then moves through
 * GameTime's Advance, and the test calls Update or Scroll itself where a component works per
 * frame. tw.Step runs a whole engine frame and is needed where a score has to be refreshed or a
 * destroyed object has to go. Tests that draw random numbers seed the generator first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TesmarGroup.Runner/background.h"
#include "TesmarGroup.Runner/camera_fit.h"
#include "TesmarGroup.Runner/game_facade.h"
#include "TesmarGroup.Runner/health_system.h"
#include "TesmarGroup.Runner/level_changer.h"
#include "TesmarGroup.Runner/level_elements.h"
#include "TesmarGroup.Runner/score_handlers.h"
#include "platform/engine/random.h"
#include "tests/app/runner/runner_fixture.h"

using namespace engine;
using namespace TesmarGroup::Runner;
using runnertest::RunnerTest;

namespace {

using CoreTest = RunnerTest;

// The facade is added before GameTime and still drives it, because it collects its services at its
// first operation and not when it is created. Whatever joins the scene after StartGame stays
// outside that set, even across a Restart.
TEST_F(CoreTest, FacadeDrivesTheServicesItFoundFirstAndRestartIsNoEnd) {
  auto* root = GameObject::Create("Game");
  auto* facade = root->AddComponent<GameFacade>();
  auto* time = root->AddComponent<GameTime>();
  int started = 0, ended = 0;
  facade->started.AddListener([&] { ++started; });
  facade->ended.AddListener([&] { ++ended; });

  facade->StartGame();
  EXPECT_TRUE(time->ServiceEnabled());
  auto* late = GameObject::Create("Late")->AddComponent<GameTime>();
  // Restart raises started a second time but leaves ended alone, so listeners that save a result
  // on ended are not run by it.
  facade->Restart();
  EXPECT_EQ(started, 2);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(late->ServiceEnabled());  // made after the first operation

  time->Advance(1);
  facade->Pause();
  // Time advanced during a pause is dropped from both clocks: two calls of Advance(1) leave
  // CurrentTime and RealTime at 1.
  time->Advance(1);
  EXPECT_FLOAT_EQ(time->CurrentTime(), 1);
  EXPECT_FLOAT_EQ(time->RealTime(), 1);
  facade->Resume();
  facade->EndGame();
  EXPECT_EQ(ended, 1);
  // Restart accounts for two records, state=restart followed by state=start, and the order is part
  // of what is checked.
  EXPECT_EQ(changes, (std::vector<std::string>{"state=start", "state=restart", "state=start", "state=pause",
                                               "state=resume", "state=gameover"}));
}

// With speed 2, advancing by 0.5 adds 0.5 * 2 = 1 to CurrentTime, while RealTime takes the
// unscaled 0.5.
TEST_F(CoreTest, GameTimeRunsAtTheSpeedAndPlayedTimeDoesNot) {
  auto* root = GameObject::Create("Game");
  auto* speed = root->AddComponent<SimpleGameSpeed>();
  speed->speed = 2;
  auto* time = root->AddComponent<GameTime>();
  time->gameSpeed = speed;
  time->StartService();
  time->Advance(0.5f);
  EXPECT_FLOAT_EQ(time->CurrentTime(), 1);
  EXPECT_FLOAT_EQ(time->RealTime(), 0.5f);
}

TEST_F(CoreTest, HealthCountsDownToDeathEveryTimeAndHeartsChangeOnEdges) {
  auto* root = GameObject::Create("Game");
  auto* health = root->AddComponent<HealthSystem>();
  std::vector<int> values;
  int deaths = 0;
  // Listeners go on before StartService because starting already announces the full health, which
  // is the leading 3 in the expected list.
  health->onHealthChanged.AddListener([&](int v) { values.push_back(v); });
  health->onDie.AddListener([&] { ++deaths; });
  health->StartService();
  // Four hits from 3 announce 2, 1, 0 and 0. Health stops at zero, but the hit that finds it there
  // still announces and raises onDie, so the third and fourth hits make two deaths.
  for (int i = 0; i < 4; ++i) health->ReduceHealth();
  EXPECT_EQ(values, (std::vector<int>{3, 2, 1, 0, 0}));
  EXPECT_EQ(deaths, 2);
  // Back to 3, then one more on top gives 4.
  health->SetMaxHealth();
  health->RaiseHealth();
  EXPECT_EQ(health->Health(), 4);  // no upper clamp

  auto* view = root->AddComponent<LifeSystemView>();
  std::vector<int> disabled;
  for (int i = 0; i < 3; ++i) {
    auto* heart = GameObject::Create("Heart" + std::to_string(i), root)->AddComponent<Heart>();
    // Enabled before the listener is attached, so only hearts switched off by the view end up in
    // the disabled list.
    heart->Enable();
    heart->onDisable.AddListener([&disabled, i] { disabled.push_back(i); });
    view->_hearts.emplace_back(heart);
  }
  // Two of three hearts stay, so index 2 goes off. The repeated call finds it already off and must
  // not raise onDisable again.
  view->SetHealth(2);
  view->SetHealth(2);
  EXPECT_EQ(disabled, std::vector<int>{2});
  view->SetHealth(4);  // more health than hearts shows them all
  // A maximum of 1 keeps the heart at index 0 and turns off the one at index 2.
  view->SetMaxHealth(1);
  EXPECT_TRUE(view->_hearts[0]->gameObject()->activeSelf());
  EXPECT_FALSE(view->_hearts[2]->gameObject()->activeSelf());
}

TEST_F(CoreTest, TimeScoreSurvivesARestartWhileTheCollectableScoreStartsOver) {
  auto* root = GameObject::Create("Game");
  auto* time = root->AddComponent<GameTime>();
  auto* timed = root->AddComponent<TimeScoreHandler>();
  timed->gameTime = time;
  // A straight line from 0 points at 0 s to 100 points at 10 s, so 2.5 s are worth 25.
  timed->timeToScore = AnimationCurve::Linear(0, 0, 10, 100);
  auto* counted = root->AddComponent<CollectableScoreHandler>();
  for (GameService* s : std::vector<GameService*>{time, timed, counted}) s->StartService();
  time->Advance(2.5f);
  // The timed score is read after a frame has run. That frame may add time of its own, hence the
  // lower bound of 25 and the comparison with the stored score further down.
  tw.Step();
  counted->TrackCollision();
  counted->TrackCollision();
  const int score = timed->Score();
  EXPECT_GE(score, 25);
  // Pausing stops the counting but keeps the count: the third collision leaves the score at 2.
  counted->Pause();
  counted->TrackCollision();  // not tracking
  EXPECT_EQ(counted->Score(), 2);
  // Both handlers go through the same stop and start, yet only the counted score returns to 0; the
  // timed one must give back exactly the value read before.
  timed->StopService();
  counted->StopService();
  timed->StartService();
  counted->StartService();
  EXPECT_EQ(timed->Score(), score);
  EXPECT_EQ(counted->Score(), 0);
}

TEST_F(CoreTest, EmptyChoicesSpawnNothingAndLogOnce) {
  RegisterElement<Obstacle>("Runner/Rock");
  auto* data = GameObject::Create("Level")->AddComponent<SpawnerData>();
  data->obstacles = {"Runner/Rock"};
  // A rate of 1 asks for a collectable on nearly every draw, and none is listed, so those draws
  // return null instead of falling back to the obstacle.
  data->rateOfCollectableCurve = AnimationCurve::Constant(0, 1, 1);
  Random::InitState(3);
  int collectables = 0, none = 0;
  for (int i = 0; i < 50; ++i) {
    const ElementTemplate* t = data->GetGameElement(0);
    if (!t) ++none;
    if (t && dynamic_cast<Collectable*>(t->prototype)) ++collectables;
  }
  EXPECT_EQ(collectables, 0);
  EXPECT_GE(none, 45);  // r is 1 only rarely; then an obstacle
  // At least 45 draws fail for this reason, yet a single log line is written, which keeps a
  // spawner that asks again and again from flooding the log.
  EXPECT_EQ(CountLog("no collectable to choose from"), 1);
  // A filter that refuses every obstacle gives null as well, so callers have to check the result.
  EXPECT_EQ(data->GetObstacle([](const GameElement&) { return false; }), nullptr);

  // At rate 0 the empty collectable list is not consulted, and all 20 draws must find the
  // obstacle.
  data->rateOfCollectableCurve = AnimationCurve::Constant(0, 1, 0);
  for (int i = 0; i < 20; ++i) EXPECT_NE(data->GetGameElement(0), nullptr);
}

TEST_F(CoreTest, RandomSpawnerSpawnsOncePerSpawnDelayAndLevelElementsFollowTheirLives) {
  RegisterElement<Obstacle>("Runner/Rock");
  RegisterElement<SimpleCollectable>("Runner/Star");
  auto* root = GameObject::Create("Game");
  auto* data = GameObject::Create("Level", root)->AddComponent<SpawnerData>();
  data->obstacles = {"Runner/Rock"};
  data->collectables = {"Runner/Star"};
  auto* time = root->AddComponent<GameTime>();
  auto* spawner = root->AddComponent<RandomSpawner>();
  spawner->gameTime = time;
  spawner->lineStart = GameObject::Create("A", root);
  spawner->lineEnd = GameObject::Create("B", root);
  spawner->lineEnd->localPosition = {4, 0, 0};
  auto* elements = root->AddComponent<LevelElements>();
  elements->spawner = spawner;
  // The component was enabled the moment it was added, when its spawner was not yet set. Switching
  // it off and on repeats the subscription.
  elements->SetEnabled(false);
  elements->SetEnabled(true);  // subscribes again with the spawner set
  time->StartService();
  spawner->StartService();
  elements->StartService();
  spawner->Update();
  EXPECT_TRUE(elements->GetElements().empty());  // no level data yet
  spawner->SetSpawnerData(data);
  Random::InitState(1);
  // 500 frames of 0.02 s make 10 s, and the ten elements expected below mean one spawn per second
  // with the delay left as SpawnerData has it. Both the clock and the spawner must move in each
  // pass.
  for (int frame = 0; frame < 500; ++frame) {  // 10 s of game time
    time->Advance(0.02f);
    spawner->Update();
  }
  ASSERT_EQ(elements->GetElements().size(), 10u);
  // The line runs from x = 0 to x = 4, so spawn positions must lie between its two ends.
  for (auto& e : elements->GetElements()) {
    EXPECT_GE(e->gameObject()->position().x, 0);
    EXPECT_LE(e->gameObject()->position().x, 4);
  }
  Object::Destroy(elements->GetElements()[0]->gameObject());
  // The list is checked after a frame, once the destruction has gone through.
  tw.Step();
  EXPECT_EQ(elements->GetElements().size(), 9u);
  // The handles are copied first because StopService empties the list. After a frame they must all
  // read false, which shows that the objects were destroyed and not merely forgotten.
  std::vector<Handle<GameElement>> live(elements->GetElements().begin(), elements->GetElements().end());
  elements->StopService();
  EXPECT_TRUE(elements->GetElements().empty());
  tw.Step();
  for (auto& e : live) EXPECT_FALSE(e);
}

// A scroller wired to a camera, a factory and a running clock, with tiles 4 units high. The
// services are started here, but no level is, so each test chooses its first StartLevel.
class BackgroundTest : public RunnerTest {
 protected:
  BackgroundTest() {
    for (const char* name : {"Tiles/Start", "Tiles/A", "Tiles/Turn"})
      Resources::Register(name, [](GameObject& r) { r.AddComponent<BackgroundTile>()->height = 4; });
    auto* root = GameObject::Create("Game");
    camera = GameObject::Create("Camera", root)->AddComponent<Camera>();  // orthographic size 5: screen 10
    factory = root->AddComponent<BackgroundTileFactory>();
    factory->backgroundParents = GameObject::Create("Tiles", root);
    time = root->AddComponent<GameTime>();
    scroller = root->AddComponent<BackgroundScroller>();
    scroller->gameTime = time;
    scroller->gameCamera = camera;
    scroller->factory = factory;
    level = Level("One", "Tiles/A");
    time->StartService();
    scroller->StartService();
  }
  // Builds a level whose start and transition tiles are fixed; only the repeated tile varies,
  // which lets a test slip in a tile of another height.
  LevelBackground* Level(const char* name, const char* tile) {
    auto* l = GameObject::Create(name)->AddComponent<LevelBackground>();
    l->start = "Tiles/Start";
    l->tiles = {tile};
    l->transition = "Tiles/Turn";
    return l;
  }
  // A tile's local y is its bottom edge, so its top is y plus height: a tile at 8 reaches 12.
  // Without tiles the result is 0.
  float Top() const {
    float top = 0;
    for (auto& t : scroller->instances()) top = std::max(top, t->gameObject()->localPosition.y + t->Height());
    return top;
  }
  Camera* camera;
  BackgroundTileFactory* factory;
  GameTime* time;
  BackgroundScroller* scroller;
  LevelBackground* level;
};

TEST_F(BackgroundTest, ANewLevelCoversTheScreenAndTilesAreReused) {
  scroller->StartLevel(level);
  ASSERT_EQ(scroller->instances().size(), 3u);  // start + 2 tiles: 12 units cover 10
  EXPECT_FLOAT_EQ(Top(), 12);
  const GameObject* first = scroller->instances()[0]->gameObject();
  // The start tile's top moves from 4 to -0.5 and the highest top from 12 to 7.5. That is below
  // the 10 units of the screen, so another tile has to be placed to reach 11.5.
  scroller->Scroll(4.5f);  // the start tile's top passes below 0
  EXPECT_FALSE(first->activeSelf());
  EXPECT_GE(Top(), 10);
  // Twenty more units in small steps, five tile heights, must leave no gap at the top.
  for (int i = 0; i < 40; ++i) scroller->Scroll(0.5f);
  EXPECT_GE(Top(), 10);
  EXPECT_LE(factory->backgroundParents->childCount(), 10);  // recycled, not made anew
}

TEST_F(BackgroundTest, TilesWithoutHeightAreRefusedInsteadOfLoopingForEver) {
  Resources::Register("Tiles/Flat", [](GameObject& r) { r.AddComponent<BackgroundTile>()->height = 0; });
  LevelBackground* flat = Level("Flat", "Tiles/Flat");
  // Tiles of height 0 would never add up to the 10 units asked for, so the level gives no tiles at
  // all, not even its start tile.
  EXPECT_TRUE(flat->GetTilePrefabs(10).empty());
  scroller->StartLevel(flat);
  EXPECT_TRUE(scroller->instances().empty());
  // Two calls have met the flat tile by now, and together they log one line.
  EXPECT_EQ(CountLog("positive height"), 1);
  auto* empty = GameObject::Create("Empty")->AddComponent<LevelBackground>();
  // A start and a transition are not enough: without repeated tiles the level is unusable.
  empty->start = empty->transition = "Tiles/Start";
  EXPECT_FALSE(empty->IsUsable());
}

TEST_F(BackgroundTest, ATransitWithNoTileAboveTheFieldStartsAtTheTopOfTheHighest) {
  scroller->StartLevel(level);
  LevelBackground* next = Level("Two", "Tiles/A");
  scroller->StartLevel(next);  // highest tile's top is 12, its bottom 8: none wholly above 10
  std::vector<float> bottoms;
  for (auto& t : scroller->instances()) bottoms.push_back(t->gameObject()->localPosition.y);
  EXPECT_EQ(std::count(bottoms.begin(), bottoms.end(), 12.0f), 2);  // the transition and the new start
  // Stopping clears the field. The next StartLevel therefore lays three tiles from the bottom
  // again and adds no transition.
  scroller->StopService();
  scroller->StartService();
  scroller->StartLevel(level);  // a new game starts from an empty field
  EXPECT_EQ(scroller->instances().size(), 3u);
}

// Levels of 30 s and 60 s make a cycle of 90 s: the first is announced at the start, the second at
// 30 s and the first again at 90 s. 100 s of game time thus give three announcements.
TEST_F(CoreTest, TimedChangerCyclesByGameTimeAndWithoutLevelsDoesNothing) {
  auto* root = GameObject::Create("Game");
  auto* time = root->AddComponent<GameTime>();
  auto* changer = root->AddComponent<TimedLevelChanger>();
  changer->gameTime = time;
  std::vector<AbstractSpawnerData*> seen;
  changer->SpawnerDataChanged.Subscribe([&](AbstractSpawnerData* d) { seen.push_back(d); });
  time->StartService();
  changer->StartService();
  changer->Update();  // no levels: nothing, no crash
  EXPECT_TRUE(seen.empty());
  // Stopped before the levels are filled in, so that the next StartService begins with the first
  // of them.
  changer->StopService();

  std::vector<AbstractSpawnerData*> data;
  for (float duration : {30.0f, 60.0f}) {
    auto* l = GameObject::Create("L", root)->AddComponent<RunnerLevel>();
    l->levelDuration = duration;
    data.push_back(GameObject::Create("D", root)->AddComponent<SpawnerData>());
    l->spawnerData = data.back();
    changer->levels.emplace_back(l);
  }
  changer->StartService();
  for (int s = 0; s < 100; ++s) {
    time->Advance(1);
    changer->Update();
  }
  EXPECT_EQ(seen, (std::vector<AbstractSpawnerData*>{data[0], data[1], data[0]}));
}

TEST_F(CoreTest, CameraScalerKeepsTheReferenceWidthAndAngle) {
  // The reference half width is 5 * 1080 / 1920 = 2.8125. On the narrower 1080 x 2340 screen the
  // size must grow to 2.8125 / 0.4615 = 6.09 to show the same width.
  EXPECT_NEAR(CameraScaler::OrthographicSize(1080.0f / 2340, {1080, 1920}, 5, 0), 6.09f, 0.01f);
  // With the last argument at 1 the height is kept instead, so the size stays 5 on the same
  // screen.
  EXPECT_NEAR(CameraScaler::OrthographicSize(1080.0f / 2340, {1080, 1920}, 5, 1), 5, 1e-5);
  EXPECT_NEAR(CameraScaler::FieldOfView(1080.0f / 1920, {1080, 1920}, 60, 0), 60, 1e-3);
  // At the reference aspect the angle comes back unchanged; a narrower screen needs a wider one to
  // keep the width in view.
  EXPECT_GT(CameraScaler::FieldOfView(1080.0f / 2340, {1080, 1920}, 60, 0), 60);
}

}  // namespace
