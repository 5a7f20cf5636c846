/*
 * Hands a level's background and spawner data to the scroller, the spawner and the listeners. The
 * timed changer enters level 0 on start and moves on as game time passes, so pausing or speeding
 * up that clock shifts the changes too.
 */
#include "TesmarGroup.Runner/level_changer.h"

namespace TesmarGroup::Runner {

void LevelChanger::ChangeLevel(LevelBackground* levelBackground, AbstractSpawnerData* spawnerData) {
  if (BackgroundScroller* s = scroller.Get()) s->StartLevel(levelBackground);
  if (Spawner* s = spawner.Get()) s->SetSpawnerData(spawnerData);
  levelBackgroundChanged.Invoke(levelBackground);
  LevelBackgroundChanged.Invoke(levelBackground);
  spawnerDataChanged.Invoke(spawnerData);
  SpawnerDataChanged.Invoke(spawnerData);
}

void TimedLevelChanger::Enter(int level) {
  RunnerLevel* l = levels[level].Get();
  if (l) ChangeLevel(l->Background(), l->SpawnerData());
}

void TimedLevelChanger::OnStartService() {
  _currentLevel = 0;
  // Matches GameTime, which also restarts from 0.
  _startTime = 0;
  if (!levels.empty()) Enter(0);  // without levels there is nothing to change
}

void TimedLevelChanger::Update() {
  if (!ServiceEnabled() || levels.empty() || !gameTime) return;
  RunnerLevel* current = levels[_currentLevel].Get();
  const float now = gameTime->CurrentTime();
  if (!current || now <= _startTime + current->LevelDuration()) return;
  // The next duration counts from this frame: a 30 second level left at 30.2 makes the next one
  // start at 30.2.
  _startTime = now;
  _currentLevel = (_currentLevel + 1) % static_cast<int>(levels.size());
  Enter(_currentLevel);
}

}  // namespace TesmarGroup::Runner
