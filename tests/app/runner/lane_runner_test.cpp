/*
 * Exercises the runner's gameplay components: lane changes, row spawning, speed boosts, the
 * shield, the stored record, the tutorial, score levels and element movement. The tests wire
 * objects by assigning fields, start the services they need by hand and then drive them with
 * direct calls such as Move, Advance or SpawnRow. The boost and shield tests share a GameTime with
 * the component under test, so durations run out only as the test advances that clock. Results are
 * read from component state and from events collected in local lists, where the order of entries
 * is often the point of the check.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "TesmarGroup.Runner.Ostrel/booster_game_speed.h"
#include "TesmarGroup.Runner.Ostrel/elements_movement.h"
#include "TesmarGroup.Runner.Ostrel/line_spawner.h"
#include "TesmarGroup.Runner.Ostrel/player_movement.h"
#include "TesmarGroup.Runner.Ostrel/record_container.h"
#include "TesmarGroup.Runner.Ostrel/score_level_changer.h"
#include "TesmarGroup.Runner.Ostrel/shield.h"
#include "TesmarGroup.Runner.Ostrel/tutorial.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/random.h"
#include "tests/app/runner/runner_fixture.h"

using namespace engine;
using namespace TesmarGroup::Runner;
using namespace TesmarGroup::Runner::Ostrel;
using runnertest::RunnerTest;
using Align = LineObstacle::LineAlignment;

namespace {

using LaneTest = RunnerTest;

TEST_F(LaneTest, SwipesChangeLanesWithinTheListOnly) {
  auto* root = GameObject::Create("Game");
  auto* figure = GameObject::Create("Figure", root)->AddComponent<PlayerFacade>();
  auto* movement = root->AddComponent<PlayerMovement>();
  movement->player = figure;
  movement->minDistance = 10;
  for (float x : {2.0f, 0.0f, -2.0f}) {  // from the +x side
    auto* lane = GameObject::Create("Lane", root);
    lane->localPosition = {x, 0, 0};
    movement->positions.emplace_back(lane);
  }
  movement->defaultPosition = movement->positions[1];
  std::vector<PlayerMovement::Side> sides;
  // Hides the fixture's member of the same name, which holds strings; that one is reached below
  // through this->changes.
  int changes = 0;
  movement->moving.AddListener([&](PlayerMovement::Side s) { sides.push_back(s); });
  movement->sideChange.AddListener([&] { ++changes; });

  movement->Swipe({-20, 0, 0});  // not started: ignored
  movement->StartService();
  // Just short of the minimum distance of 10, so the lane stays at the default, index 1.
  movement->Swipe({9.9f, 0, 0});
  EXPECT_EQ(movement->Lane(), 1);
  // A swipe towards +x lowers the index, because the list starts at the +x side. The small y part
  // does not stop it from counting.
  movement->Swipe({12, 3, 0});
  EXPECT_EQ(movement->Lane(), 0);
  movement->Swipe({12, 0, 0});  // past the list: no event at all
  EXPECT_EQ(sides, std::vector<PlayerMovement::Side>{PlayerMovement::Side::Right});
  movement->Swipe({-12, 0, 0});
  movement->Swipe({-12, 0, 0});
  EXPECT_EQ(movement->Lane(), 2);
  // One for each accepted swipe. The fixture's list has a fourth entry, the lane=1 at its front,
  // from the start of the service.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(this->changes, (std::vector<std::string>{"lane=1", "lane=0", "lane=1", "lane=2"}));

  // The swipes only chose a target, so the figure still sets out from x 0 and heads straight for
  // the last lane.
  movement->Move(0.5f);  // 1 unit of the 2 to the lane at -2
  EXPECT_FLOAT_EQ(figure->gameObject()->position().x, -1);
  EXPECT_EQ(sides.back(), PlayerMovement::Side::Left);
  // Far more time than the remaining unit needs; the figure must stop on the lane and not run past
  // it.
  movement->Move(5);
  EXPECT_FLOAT_EQ(figure->gameObject()->position().x, -2);
}

// A spawner over three lanes at x 2, 0 and -2, aligned right, centre and left. Its events fill the
// two lists of handles, which the tests read after each row.
class RowTest : public RunnerTest {
 protected:
  RowTest() {
    auto* root = GameObject::Create("Game");
    data = GameObject::Create("Level", root)->AddComponent<SpawnerData>();
    spawner = root->AddComponent<LineSpawner>();
    spawner->parent = GameObject::Create("Elements", root);
    for (auto [x, a] : {std::pair{2.0f, Align::Right}, {0.0f, Align::Center}, {-2.0f, Align::Left}}) {
      auto* p = GameObject::Create("Spawn", root)->AddComponent<LineSpawner::PositionsData>();
      p->gameObject()->localPosition = {x, 10, 0};
      p->alignment = a;
      spawner->positions.emplace_back(p);
    }
    // The data is handed over while still empty. The tests fill its lists later through the same
    // pointer, so the spawner has to read them when it spawns.
    spawner->SetSpawnerData(data);
    spawner->ObstacleSpawned.Subscribe([this](Obstacle* o) { obstacles.emplace_back(o); });
    spawner->CollectableSpawned.Subscribe([this](Collectable* c) { collectables.emplace_back(c); });
    // A fixed seed keeps the random rows, and so the counts checked below, repeatable.
    Random::InitState(7);
  }
  // Obstacles of each row, by the lane's x.
  std::vector<std::vector<LineObstacle*>> Rows(int count, float time) {
    std::vector<std::vector<LineObstacle*>> rows;
    for (int i = 0; i < count; ++i) {
      // The subscriber only appends, so without this each row would also contain the obstacles of
      // the rows before it.
      obstacles.clear();
      spawner->SpawnRow(time);
      std::vector<LineObstacle*> row;
      // The cast gives null for an obstacle of another kind, and callers dereference the entries
      // unchecked. Tests that use Rows must therefore register only LineObstacle elements.
      for (auto& o : obstacles) row.push_back(dynamic_cast<LineObstacle*>(o.Get()));
      rows.push_back(row);
    }
    return rows;
  }
  SpawnerData* data;
  LineSpawner* spawner;
  std::vector<Handle<Obstacle>> obstacles;
  std::vector<Handle<Collectable>> collectables;
};

TEST_F(RowTest, RowsLeaveALaneFreeAndPutObstaclesOnlyWhereTheyFit) {
  RegisterElement<LineObstacle>("Runner/Any");
  RegisterElement<LineObstacle>("Runner/LeftOnly", [](LineObstacle& o) { o.alignment = Align::Left; });
  data->obstacles = {"Runner/Any", "Runner/LeftOnly"};
  // A chance of 0 keeps collectables out of the rows, so only obstacles are placed.
  spawner->collectable = 0;
  std::map<size_t, int> counts;
  for (auto& row : Rows(200, 1000)) {  // obstacles curve at 2: one or two per row
    ++counts[row.size()];
    for (LineObstacle* o : row)
      if (o->Alignment() == Align::Left) { EXPECT_FLOAT_EQ(o->gameObject()->position().x, -2); }
  }
  // Uses count() because operator[] would insert the key it is asked for.
  EXPECT_EQ(counts.count(0), 0u);
  EXPECT_EQ(counts.count(3), 0u);
  // A loose bound on 200 rows: both sizes must turn up often, without fixing their exact share.
  EXPECT_GT(counts[1], 40);
  EXPECT_GT(counts[2], 40);
  for (auto& row : Rows(100, 0))  // at 1: nearly always one
    EXPECT_LE(row.size(), 1u);
}

TEST_F(RowTest, ALaneThatNoObstacleFitsStaysEmptyAndFlippedObstaclesMirror) {
  RegisterElement<LineObstacle>("Runner/Left", [](LineObstacle& o) {
    o.alignment = Align::Left;
    o.canBeFlip = true;
  });
  data->obstacles = {"Runner/Left"};
  spawner->collectable = 0;
  int flipped = 0;
  for (auto& row : Rows(100, 1000)) {
    for (LineObstacle* o : row) {
      EXPECT_NE(o->gameObject()->position().x, 0) << "a centre lane takes no side obstacle";
      // The only registered obstacle is left-aligned, so one on the +x side must have been
      // flipped. That shows in two places: its alignment now reads right and its x scale is -1.
      if (o->gameObject()->position().x > 0) {
        EXPECT_EQ(o->Alignment(), Align::Right);
        EXPECT_FLOAT_EQ(o->gameObject()->localScale.x, -1);
        ++flipped;
      }
    }
  }
  EXPECT_GT(flipped, 10);
  // The centre lane can never be filled here, yet the message may appear at most once over 100
  // rows, so it must not be logged for every row.
  EXPECT_LE(CountLog("no obstacle to choose from"), 1);
  // canBeFlip keeps its default here, and Flip must then throw instead of mirroring the obstacle.
  LineObstacle fixed;
  EXPECT_THROW(fixed.Flip(), std::logic_error);
}

TEST_F(LaneTest, TheStrongestBoosterSetsTheSpeedAndBoostsEndOnce) {
  auto* root = GameObject::Create("Game");
  auto* time = root->AddComponent<GameTime>();
  auto* speed = root->AddComponent<BoosterGameSpeed>();
  speed->gameTime = time;
  int enabled = 0, disabled = 0;
  speed->onEnableBooster.AddListener([&] { ++enabled; });
  speed->onDisableBooster.AddListener([&] { ++disabled; });
  time->StartService();
  speed->StartService();
  // The two boosts overlap: 1.5 runs until second 5 and 2 until second 2. The stronger one counts
  // while it lasts, then the weaker one takes over again.
  speed->SpeedUp(1.5f, 5);
  speed->SpeedUp(2, 2);
  EXPECT_FLOAT_EQ(speed->Speed(), 2);
  // Moves the clock in tenths of a second and calls Expire after each step, since that is where
  // finished boosts are dropped. The added 0.5 rounds to whole steps: 2.05 seconds make 21 steps,
  // just past the end of the boost by 2.
  auto advance = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) {
      time->Advance(0.1f);
      speed->Expire();
    }
  };
  advance(2.05f);
  EXPECT_FLOAT_EQ(speed->Speed(), 1.5f);
  advance(3);
  EXPECT_FLOAT_EQ(speed->Speed(), 1);
  // The events mark the change between no boost and some boost, so two overlapping boosts give one
  // of each.
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(disabled, 1);

  speed->SpeedUp(3, 1);
  speed->SpeedUp(2, 1);  // both end in the same frame
  advance(1.1f);
  EXPECT_EQ(disabled, 2);
  // A speed factor of 0 and a negative duration are refused, and the speed stays at 1 afterwards.
  EXPECT_THROW(speed->SpeedUp(0, 1), std::out_of_range);
  EXPECT_THROW(speed->SpeedUp(1, -1), std::out_of_range);
  EXPECT_FLOAT_EQ(speed->Speed(), 1);
}

TEST_F(LaneTest, TheShieldCoversTheBoostAndItsExtraTime) {
  auto* root = GameObject::Create("Game");
  auto* time = root->AddComponent<GameTime>();
  auto* health = root->AddComponent<HealthSystem>();
  auto* shield = root->AddComponent<Shield>();
  shield->gameTime = time;
  shield->healthSystem = health;
  shield->additionalShieldTime = 1;
  int reduced = 0;
  shield->healthReduced.AddListener([&] { ++reduced; });
  for (GameService* s : std::vector<GameService*>{time, health, shield}) s->StartService();
  time->Advance(0.5f);
  // The shield starts at 0.5 and lasts 3 seconds plus the extra 1, so it ends at 4.5. The hit at
  // 4.4 is absorbed without an event and the one at 4.6 costs a life.
  shield->EnableShield(1.5f, 3);
  time->Advance(3.9f);
  shield->ReduceHealth();
  EXPECT_EQ(health->Health(), 3);
  EXPECT_EQ(reduced, 0);
  time->Advance(0.2f);
  shield->ReduceHealth();
  EXPECT_EQ(health->Health(), 2);
  EXPECT_EQ(reduced, 1);
}

TEST_F(LaneTest, ABetterScoreReplacesTheRecordAndAWorseOneDoesNot) {
  auto* record = GameObject::Create("Record")->AddComponent<RecordContainer>();
  record->recordKey = "OstrelRunnerRecord";
  std::vector<std::string> events;
  record->onLessRecord.AddListener([&](int v) { events.push_back("less " + std::to_string(v)); });
  record->onNewRecord.AddListener([&](int v) { events.push_back("new " + std::to_string(v)); });
  record->recordCallback.AddListener([&](int v) { events.push_back("record " + std::to_string(v)); });
  // Written straight to the store under the component's key, so the first comparison already has a
  // record of 25 to beat.
  PlayerPrefs::SetInt("OstrelRunnerRecord", 25);
  record->TrySaveNewRecord(25);
  record->TrySaveNewRecord(26);
  record->TrySaveNewRecord(3);
  // Each call raises less or new first and then record with the standing best. Equalling the
  // record counts as less, and the score of 3 still reports 26.
  EXPECT_EQ(events, (std::vector<std::string>{"less 25", "record 25", "new 26", "record 26", "less 26", "record 26"}));
  EXPECT_EQ(PlayerPrefs::GetInt("OstrelRunnerRecord"), 26);
  EXPECT_EQ(record->GetRecord(), 26);
  EXPECT_EQ(CountLog("26 последний рекорд"), 1);
}

TEST_F(LaneTest, TheTutorialRunsOnceAndADoubleTapMovesOnOnce) {
  auto* root = GameObject::Create("Tutorial");
  auto* group = root->AddComponent<TutorialGroup>();
  int done = 0;
  group->allPopupsShown.AddListener([&] { ++done; });
  group->ShowPopups();  // empty list: at once, nothing stored
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("TutorialGroup_Key"));

  std::vector<std::string> shown;
  for (const char* name : {"One", "Two"}) {
    auto* view = GameObject::Create(name, root)->AddComponent<TutorialView>();
    // name is captured by value because the loop variable is gone by the time the popup is shown.
    view->onShow.AddListener([&shown, name] { shown.push_back(name); });
    group->tutorials.emplace_back(view);
  }
  group->ShowPopups();
  group->tutorials[0]->HidePopup();
  group->tutorials[0]->HidePopup();  // a second tap on the first popup
  EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(done, 1);
  group->tutorials[1]->HidePopup();
  // Done is raised only when the last popup is hidden, and by then the key is stored as well.
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(PlayerPrefs::HasKey("TutorialGroup_Key"));
  group->ShowPopups();  // stored: straight through
  EXPECT_EQ(done, 3);
  EXPECT_EQ(shown.size(), 2u);
  // Ignores the stored key and starts over. Only the first popup is added, as the second waits
  // until the first is hidden.
  group->ForceShowPopups();
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(LaneTest, ScoreLevelsRepeatOnlyWhenTheyMayAndTheFirstThresholdCountsFromZero) {
  auto* root = GameObject::Create("Game");
  auto* score = root->AddComponent<CollectableScoreHandler>();
  auto* changer = root->AddComponent<TesmarGroup::Runner::Ostrel::TimedLevelChanger>();
  changer->scoreHandler = score;
  std::vector<std::string> entered;
  // The event carries only the data object, so this maps it back to the letter of its level.
  std::map<AbstractSpawnerData*, std::string> names;
  for (auto [name, threshold, repeat] : {std::tuple{"A", 10, false}, {"B", 15, true}}) {
    auto* level = GameObject::Create(name, root)->AddComponent<TesmarGroup::Runner::Ostrel::RunnerLevel>();
    level->requirementScore = threshold;
    level->canBeRepeat = repeat;
    level->spawnerData = GameObject::Create(std::string(name) + "Data", root)->AddComponent<SpawnerData>();
    names[level->SpawnerData()] = name;
    changer->levels.emplace_back(level);
  }
  changer->SpawnerDataChanged.Subscribe([&](AbstractSpawnerData* d) { entered.push_back(names[d]); });
  score->StartService();
  // Each collision adds one point. If the leftover 7 were taken as the base, the first threshold
  // would be 17 instead of 10.
  for (int i = 0; i < 7; ++i) score->TrackCollision();  // the last game's score is 7
  changer->StartService();                              // before the score handler restarts
  EXPECT_EQ(changer->RequirementScore(), 10);
  score->StartService();
  for (int i = 0; i < 40; ++i) score->TrackCollision();
  // A is entered at the start and left at 10. B then adds 15 each time, for 25 and 40, and follows
  // itself because A may not repeat.
  EXPECT_EQ(entered, (std::vector<std::string>{"A", "B", "B", "B"}));  // at 10, 25 and 40

  changer->StopService();
  changer->levels.resize(1);  // a single level that may not repeat is entered again
  // Cleared before the start, because starting already enters a level and adds an entry.
  entered.clear();
  changer->StartService();
  score->StartService();
  for (int i = 0; i < 10; ++i) score->TrackCollision();
  EXPECT_EQ(entered, (std::vector<std::string>{"A", "A"}));
  // The level was entered again at 10 and adds its own 10 to that.
  EXPECT_EQ(changer->RequirementScore(), 20);
}

TEST_F(LaneTest, ElementsStandStillUntilTheLevelDataIsSet) {
  RegisterElement<Obstacle>("Runner/Rock");
  auto* root = GameObject::Create("Game");
  auto* time = root->AddComponent<GameTime>();
  auto* spawner = root->AddComponent<LineSpawner>();
  auto* elements = root->AddComponent<LevelElements>();
  elements->spawner = spawner;
  // The component was added before its spawner was assigned. Switching it off and on runs its
  // enable step again with the spawner in place, so it can pick up what is spawned.
  elements->SetEnabled(false);
  elements->SetEnabled(true);
  auto* movement = root->AddComponent<ElementsMovement>();
  movement->gameTime = time;
  movement->elements = elements;
  auto* data = root->AddComponent<SpawnerData>();
  data->obstacles = {"Runner/Rock"};
  spawner->positions.emplace_back(GameObject::Create("Spawn", root)->AddComponent<LineSpawner::PositionsData>());
  spawner->SetSpawnerData(data);
  // Asks for 5 obstacles, far more than one lane allows, so the limit from the number of lanes has
  // to win.
  spawner->obstacles = AnimationCurve::Constant(0, 1, 5);
  for (GameService* s : std::vector<GameService*>{time, spawner, elements, movement}) s->StartService();
  spawner->SpawnRow(0);  // one lane: its bound is 0 lanes of obstacles, so maybe a collectable
  Resources::Register("Runner/Star", [](GameObject& r) { r.AddComponent<SimpleCollectable>(); });
  // With a chance of 1 and data that holds only the star, the next row is certain to produce it.
  spawner->collectable = 1;
  auto* fresh = root->AddComponent<SpawnerData>();
  fresh->collectables = {"Runner/Star"};
  spawner->SetSpawnerData(fresh);
  spawner->SpawnRow(0);
  // Exactly one element shows that the first row added nothing.
  ASSERT_EQ(elements->GetElements().size(), 1u);
  GameObject* star = elements->GetElements()[0]->gameObject();
  // The clock and services are running, but movement has no level data yet and so no speed to
  // apply.
  movement->Move(1);
  EXPECT_FLOAT_EQ(star->localPosition.y, 0);
  EXPECT_THROW(movement->SetData(nullptr), std::invalid_argument);
  movement->SetData(fresh);
  movement->Move(1);
  EXPECT_FLOAT_EQ(star->localPosition.y, -3);  // the default speed curve
}

}  // namespace
