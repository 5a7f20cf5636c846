#pragma once
// The score of a game: counted by collisions or read from a curve over game time.
#include "TesmarGroup.Runner/game_service.h"
#include "TesmarGroup.Runner/game_time.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Runner {

class ScoreHandler : public GameService {
 public:
  engine::UnityEvent<int> scoreChanged;
  // The same notifications for code.
  engine::Event<int> ScoreChanged;

  int Score() const { return _score; }

 protected:
  // Stores and announces the value every time, also when it did not change.
  void SetScore(int value);

 private:
  int _score = 0;
};

class CollectableScoreHandler : public ScoreHandler {
 public:
  void TrackCollision();

 protected:
  void OnStartService() override;
  void OnStopService() override { _tracking = false; }
  void OnPause() override { _tracking = false; }
  void OnResume() override { _tracking = true; }

 private:
  bool _tracking = false;
};

class TimeScoreHandler : public ScoreHandler {
 public:
  engine::Handle<GameTime> gameTime;
  engine::AnimationCurve timeToScore = engine::AnimationCurve::Constant(0, 1, 3);

  void Update() override;

 protected:
  void OnStartService() override { _tracking = true; }
  void OnStopService() override { _tracking = false; }
  void OnPause() override { _tracking = false; }
  void OnResume() override { _tracking = true; }

 private:
  bool _tracking = false;
};

}  // namespace TesmarGroup::Runner
