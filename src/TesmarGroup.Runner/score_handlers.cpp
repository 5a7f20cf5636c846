#include "TesmarGroup.Runner/score_handlers.h"

#include "TesmarGroup.Runner/runner_events.h"

namespace TesmarGroup::Runner {

void ScoreHandler::SetScore(int value) {
  const bool changed = value != _score;
  _score = value;
  if (changed) RunnerEvents::Report("score", value);
  scoreChanged.Invoke(value);
  ScoreChanged.Invoke(value);
}

void CollectableScoreHandler::OnStartService() {
  // A new game always reports its first score, even when the last one also ended at 0.
  if (Score() == 0) RunnerEvents::Report("score", 0);
  SetScore(0);
  _tracking = true;
}

void CollectableScoreHandler::TrackCollision() {
  if (_tracking) SetScore(Score() + 1);
}

void TimeScoreHandler::Update() {
  if (!_tracking) return;
  const GameTime* time = gameTime.Get();
  if (!time) return;
  SetScore(static_cast<int>(timeToScore.Evaluate(time->CurrentTime())));
}

}  // namespace TesmarGroup::Runner
