/*
 * Keeps the active boosters in a list and derives the speed from it when one is added or runs out.
 * With x2 for 5 s from time 0 and x3 for 2 s from time 1, the speed is 2, then 3, back to 2 at
 * time 3 and 1 at time 5.
 */
#include "TesmarGroup.Runner.Ostrel/booster_game_speed.h"

#include <stdexcept>

#include "TesmarGroup.Runner/runner_events.h"

namespace TesmarGroup::Runner::Ostrel {

float BoosterGameSpeed::Strongest() const {
  if (_boosters.empty()) return _defaultSpeed;
  // Starts from the first booster, not from the default, so a lone multiplier of 0.5 gives 0.5.
  float best = _boosters.front().Multiplier;
  for (const BoosterData& b : _boosters)
    if (b.Multiplier > best) best = b.Multiplier;
  return best;
}

void BoosterGameSpeed::SetSpeed(float value) {
  if (value != _speed) RunnerEvents::Report("speed", value);
  _speed = value;
}

void BoosterGameSpeed::SpeedUp(float multiplier, float duration) {
  if (multiplier <= 0) throw std::out_of_range("multiplier is <= 0");
  if (duration <= 0) throw std::out_of_range("duration is <= 0");
  const float now = gameTime ? gameTime->RealTime() : 0;
  const bool wasDefault = _speed == _defaultSpeed;
  _boosters.push_back({multiplier, duration, now});
  // Raised before SetSpeed, so a listener that reads Speed() still gets the default.
  if (wasDefault) onEnableBooster.Invoke();
  SetSpeed(Strongest());
}

void BoosterGameSpeed::Update() {
  if (ServiceEnabled()) Expire();
}

void BoosterGameSpeed::Expire() {
  const float now = gameTime ? gameTime->RealTime() : 0;
  const auto removed =
      std::erase_if(_boosters, [now](const BoosterData& b) { return now >= b.StartTime + b.Duration; });
  if (removed == 0) return;
  SetSpeed(Strongest());
  // Boosters that end together end the boost once.
  if (_speed == _defaultSpeed) onDisableBooster.Invoke();
}

}  // namespace TesmarGroup::Runner::Ostrel
