/*
 * Moves the game through its levels as the score climbs. Starting the service clears the levels'
 * entered marks, subscribes to the score and enters level 0; a score that reaches the threshold
 * then picks the next level and sets a new threshold.
 */
#include "TesmarGroup.Runner.Ostrel/score_level_changer.h"

namespace TesmarGroup::Runner::Ostrel {

void TimedLevelChanger::OnStartService() {
  for (auto& l : levels)
    if (l) l->ResetState();
  // Drops an earlier subscription, so a restart does not listen twice.
  OnStopService();
  if (ScoreHandler* s = scoreHandler.Get()) {
    _listening = s;
    _subscription = s->ScoreChanged.Subscribe(this, [this](int score) { OnScore(score); });
  }
  _currentLevel = 0;
  // The first threshold counts from 0: the handler may still hold the last game's score when it
  // starts after this changer.
  if (!levels.empty()) Enter(0, 0);
}

void TimedLevelChanger::OnStopService() {
  if (ScoreHandler* s = _listening.Get()) s->ScoreChanged.Unsubscribe(_subscription);
  _listening.Reset();
}

void TimedLevelChanger::Enter(int level, int fromScore) {
  RunnerLevel* l = levels[level].Get();
  if (!l) return;
  // Entered at score 12 with a requirement of 10, the level lasts until 22.
  _requirementScore = fromScore + l->RequirementScore();
  ChangeLevel(l->Background(), l->SpawnerData());
  l->MarkAsCreated();
}

void TimedLevelChanger::OnScore(int score) {
  if (!ServiceEnabled() || levels.empty() || score < _requirementScore) return;
  const int count = static_cast<int>(levels.size());
  int next = _currentLevel;
  // If no level qualifies, two full rounds end back on the current one.
  for (int step = 0; step < 2 * count; ++step) {
    next = (next + 1) % count;
    const RunnerLevel* l = levels[next].Get();
    if (l && (l->CanBeRepeat() || !l->AlreadyCreated())) break;
  }
  _currentLevel = next;
  Enter(next, score);
}

}  // namespace TesmarGroup::Runner::Ostrel
