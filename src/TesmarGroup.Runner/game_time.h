#pragma once
// Game time (scaled by the game speed) and played time (not scaled), both standing still while
// the game is paused.
#include "TesmarGroup.Runner/game_service.h"
#include "platform/engine/object.h"

namespace TesmarGroup::Runner {

using GameSpeedComponent = GameSpeed;

class GameTime : public GameService {
 public:
  engine::Handle<GameSpeedComponent> gameSpeed;

  float CurrentTime() const { return _currentTime; }
  float RealTime() const { return _realTime; }
  // 1 without a speed component.
  float GameSpeed() const;

  void Update() override;
  // Advances by one frame of `deltaTime` seconds (what Update does with the frame's time).
  void Advance(float deltaTime);

 protected:
  void OnStartService() override;

 private:
  float _currentTime = 0;
  float _realTime = 0;
};

}  // namespace TesmarGroup::Runner
