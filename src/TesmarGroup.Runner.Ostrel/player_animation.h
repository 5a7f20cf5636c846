#pragma once
// Drives the figure's animator: leaning towards the lane it moves to, a hit on an obstacle.
#include "TesmarGroup.Runner.Ostrel/player_movement.h"
#include "platform/engine/animator.h"

namespace TesmarGroup::Runner::Ostrel {

class PlayerAnimation : public GameService {
 public:
  engine::Handle<engine::Animator> animator;

  void Move(PlayerMovement::Side side);
  void CollideWithObstacle();

 protected:
  void OnStartService() override { SetSpeed(1); }
  void OnResume() override { SetSpeed(1); }
  void OnPause() override { SetSpeed(0); }
  void OnStopService() override;

 private:
  void SetSpeed(float value);
};

}  // namespace TesmarGroup::Runner::Ostrel
