#pragma once
// The game speed of the lane variant: the strongest active speed booster sets it, for its
// duration of played time.
#include <vector>

#include "TesmarGroup.Runner/game_time.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Runner::Ostrel {

class BoosterGameSpeed : public GameSpeed {
 public:
  struct BoosterData {
    float Multiplier, Duration, StartTime;
  };

  engine::Handle<GameTime> gameTime;
  engine::UnityEvent<> onEnableBooster;
  engine::UnityEvent<> onDisableBooster;

  float Speed() const override { return _speed; }
  // Throws std::out_of_range naming "multiplier" or "duration" for a value of 0 or less.
  void SpeedUp(float multiplier, float duration);
  void Update() override;
  // Ends the boosters whose time is up (what Update does each frame).
  void Expire();

 protected:
  void OnStartService() override { SetSpeed(_defaultSpeed); }
  void OnStopService() override { _boosters.clear(); }

 private:
  float Strongest() const;
  void SetSpeed(float value);
  std::vector<BoosterData> _boosters;
  float _defaultSpeed = 1;
  float _speed = 1;
};

}  // namespace TesmarGroup::Runner::Ostrel
