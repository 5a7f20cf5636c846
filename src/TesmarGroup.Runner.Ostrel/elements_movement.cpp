/*
 * Shifts the live elements down once per frame, by a step taken from the level data and the game
 * speed.
 */
#include "TesmarGroup.Runner.Ostrel/elements_movement.h"

#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace TesmarGroup::Runner::Ostrel {

void ElementsMovement::SetData(AbstractSpawnerData* data) {
  if (!data) throw std::invalid_argument("Value cannot be null. (Parameter 'data')");
  _data = data;
}

void ElementsMovement::Update() { Move(static_cast<float>(engine::Time::deltaTime())); }

void ElementsMovement::Move(float deltaTime) {
  AbstractSpawnerData* data = _data.Get();
  LevelElements* live = elements.Get();
  GameTime* time = gameTime.Get();
  if (!ServiceEnabled() || !data || !live || !time) return;
  // One step serves the whole frame: level speed 3, game speed 2 and 0.1 s give 0.6. It is applied
  // to the local y, so it counts in the parent's space.
  const float step = data->GetSpeed(time->CurrentTime()) * time->GameSpeed() * deltaTime;
  for (auto& e : live->GetElements()) e->gameObject()->localPosition.y -= step;
}

}  // namespace TesmarGroup::Runner::Ostrel
