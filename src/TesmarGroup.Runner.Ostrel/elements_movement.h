#pragma once
// Moves the live elements down at the level's speed times the game speed.
#include "TesmarGroup.Runner/level_elements.h"

namespace TesmarGroup::Runner::Ostrel {

class ElementsMovement : public GameService {
 public:
  engine::Handle<GameTime> gameTime;
  engine::Handle<LevelElements> elements;

  // Throws std::invalid_argument naming "data" when it is absent.
  void SetData(AbstractSpawnerData* data);
  void Update() override;
  void Move(float deltaTime);

 private:
  engine::Handle<AbstractSpawnerData> _data;  // nothing moves until it is set
};

}  // namespace TesmarGroup::Runner::Ostrel
