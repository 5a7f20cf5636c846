/*
 * A swipe picks the target lane, and each frame carries the figure a step towards it; Move does
 * nothing without a target.
 */
#include "TesmarGroup.Runner.Ostrel/player_movement.h"

#include <cmath>

#include "TesmarGroup.Runner/runner_events.h"
#include "platform/engine/time.h"

namespace TesmarGroup::Runner::Ostrel {

// Compares with the target, not the figure's position, so during a glide this is already the lane
// being approached.
int PlayerMovement::Lane() const {
  for (size_t i = 0; i < positions.size(); ++i)
    if (positions[i] && positions[i] == _target) return static_cast<int>(i);
  return -1;
}

void PlayerMovement::OnStartService() {
  engine::GameObject* start = defaultPosition.Get();
  if (PlayerFacade* figure = player.Get(); figure && start) figure->gameObject()->SetPosition(start->position());
  _target = start;
  RunnerEvents::Report("lane", Lane());
}

void PlayerMovement::Swipe(engine::Vector3 swipe) {
  if (!ServiceEnabled() || std::fabs(swipe.x) < minDistance) return;
  const int s = swipe.x > 0 ? 1 : -1;
  // From lane 1 a swipe with x = 20 gives lane 0. Off the lanes (-1), a swipe towards -x enters
  // lane 0, and one towards +x gives -2 and is dropped.
  const int lane = Lane() - s;
  if (lane < 0 || lane >= static_cast<int>(positions.size())) return;
  if (!(positions[lane] == _target)) {
    sideChange.Invoke();
    _target = positions[lane];
    RunnerEvents::Report("lane", lane);
  }
  moving.Invoke(s > 0 ? Side::Right : Side::Left);
}

void PlayerMovement::Update() { Move(static_cast<float>(engine::Time::deltaTime())); }

void PlayerMovement::Move(float deltaTime) {
  if (!ServiceEnabled()) return;
  engine::GameObject* target = _target.Get();
  PlayerFacade* figure = player.Get();
  if (!target || !figure) return;
  engine::GameObject* body = figure->gameObject();
  const engine::Vector3 from = body->position(), to = target->position();
  const engine::Vector3 d = to - from;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float step = speed * deltaTime;
  // Lands exactly on the target when the step reaches it, which prevents overshooting. Otherwise
  // speed 2 over 0.1 s with 0.5 to go covers 0.2 / 0.5 = 0.4 of the way.
  body->SetPosition(distance <= step || distance == 0 ? to : from + d * (step / distance));
  // Uses the position before the step, so the arriving frame still reports a side and None follows
  // on the next.
  moving.Invoke(to.x == from.x ? Side::None : (to.x < from.x ? Side::Left : Side::Right));
}

}  // namespace TesmarGroup::Runner::Ostrel
