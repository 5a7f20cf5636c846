#pragma once
// The lane variant's level changer: a new level each time the score passes the level's
// requirement; levels that cannot repeat are entered once per game.
#include <vector>

#include "TesmarGroup.Runner/level_changer.h"
#include "TesmarGroup.Runner/score_handlers.h"

namespace TesmarGroup::Runner::Ostrel {

class RunnerLevel : public engine::Component {
 public:
  engine::Handle<LevelBackground> background;
  engine::Handle<AbstractSpawnerData> spawnerData;
  int requirementScore = 10;
  bool canBeRepeat = true;

  LevelBackground* Background() const { return background.Get(); }
  AbstractSpawnerData* SpawnerData() const { return spawnerData.Get(); }
  int RequirementScore() const { return requirementScore; }
  bool CanBeRepeat() const { return canBeRepeat; }
  bool AlreadyCreated() const { return _alreadyCreated; }
  void MarkAsCreated() { _alreadyCreated = true; }
  void ResetState() { _alreadyCreated = false; }

 private:
  bool _alreadyCreated = false;
};

// The same name as the base runner's time-driven changer, in this module's namespace.
class TimedLevelChanger : public LevelChanger {
 public:
  engine::Handle<ScoreHandler> scoreHandler;
  std::vector<engine::Handle<RunnerLevel>> levels;

  int CurrentLevel() const { return _currentLevel; }
  int RequirementScore() const { return _requirementScore; }

 protected:
  void OnStartService() override;
  void OnStopService() override;

 private:
  void Enter(int level, int fromScore);
  void OnScore(int score);
  int _currentLevel = 0;
  int _requirementScore = 0;
  int _subscription = 0;
  engine::Handle<ScoreHandler> _listening;
};

}  // namespace TesmarGroup::Runner::Ostrel
