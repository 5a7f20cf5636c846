/*
 * Translates movement and collisions into animator parameters, and uses the animator's speed to
 * freeze and resume the figure.
 */
#include "TesmarGroup.Runner.Ostrel/player_animation.h"

namespace TesmarGroup::Runner::Ostrel {

namespace {
constexpr const char* kLeft = "Left";
constexpr const char* kRight = "Right";
constexpr const char* kObstacle = "Obstacle";
}  // namespace

void PlayerAnimation::SetSpeed(float value) {
  if (engine::Animator* a = animator.Get()) a->speed = value;
}

void PlayerAnimation::Move(PlayerMovement::Side side) {
  engine::Animator* a = animator.Get();
  if (!ServiceEnabled() || !a) return;
  // Both flags are written each time, so a change of side clears the old one and Side::None clears
  // both.
  a->SetBool(kLeft, side == PlayerMovement::Side::Left);
  a->SetBool(kRight, side == PlayerMovement::Side::Right);
}

void PlayerAnimation::CollideWithObstacle() {
  engine::Animator* a = animator.Get();
  if (ServiceEnabled() && a) a->SetTrigger(kObstacle);
}

void PlayerAnimation::OnStopService() {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->speed = 0;
  a->SetBool(kLeft, false);
  a->SetBool(kRight, false);
  // A trigger stays set until a transition consumes it; without the reset a late hit could play
  // after the next start.
  a->ResetTrigger(kObstacle);
}

}  // namespace TesmarGroup::Runner::Ostrel
