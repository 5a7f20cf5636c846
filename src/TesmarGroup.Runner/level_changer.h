#pragma once
// Level changes: a new background for the scroller, new level data for the spawner and for
// whoever listens.
#include <vector>

#include "TesmarGroup.Runner/background.h"
#include "TesmarGroup.Runner/game_time.h"
#include "TesmarGroup.Runner/spawner.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Runner {

class LevelChanger : public GameService {
 public:
  engine::Handle<BackgroundScroller> scroller;  // optional
  engine::Handle<Spawner> spawner;              // optional
  engine::UnityEvent<LevelBackground*> levelBackgroundChanged;
  engine::UnityEvent<AbstractSpawnerData*> spawnerDataChanged;
  engine::Event<LevelBackground*> LevelBackgroundChanged;
  engine::Event<AbstractSpawnerData*> SpawnerDataChanged;

 protected:
  void ChangeLevel(LevelBackground* levelBackground, AbstractSpawnerData* spawnerData);
};

// One level of the time-driven changer.
class RunnerLevel : public engine::Component {
 public:
  engine::Handle<LevelBackground> background;
  engine::Handle<AbstractSpawnerData> spawnerData;
  float levelDuration = 30;

  LevelBackground* Background() const { return background.Get(); }
  AbstractSpawnerData* SpawnerData() const { return spawnerData.Get(); }
  float LevelDuration() const { return levelDuration; }
};

// Changes level after each level's duration of game time, the levels in a cycle.
class TimedLevelChanger : public LevelChanger {
 public:
  engine::Handle<GameTime> gameTime;
  std::vector<engine::Handle<RunnerLevel>> levels;

  void Update() override;

 protected:
  void OnStartService() override;

 private:
  void Enter(int level);
  int _currentLevel = 0;
  float _startTime = 0;
};

}  // namespace TesmarGroup::Runner
