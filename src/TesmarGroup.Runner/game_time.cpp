/*
 * Adds each frame's length to two clocks while the service is enabled, and sets both back to zero
 * on start but not on resume.
 */
#include "TesmarGroup.Runner/game_time.h"

#include "platform/engine/time.h"

namespace TesmarGroup::Runner {

float GameTime::GameSpeed() const {
  const GameSpeedComponent* speed = gameSpeed.Get();
  return speed ? speed->Speed() : 1.0f;
}

void GameTime::OnStartService() {
  _currentTime = 0;
  _realTime = 0;
}

void GameTime::Update() { Advance(static_cast<float>(engine::Time::deltaTime())); }

void GameTime::Advance(float deltaTime) {
  if (!ServiceEnabled()) return;
  // At speed 2 a frame of 0.5 adds 1 here and 0.5 to the real time.
  _currentTime += deltaTime * GameSpeed();
  _realTime += deltaTime;
}

}  // namespace TesmarGroup::Runner
