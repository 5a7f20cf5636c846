/*
 * Creates elements from prefabs at random points of a line and announces them by kind.
 * RandomSpawner waits for its game time to pass the stored spawn time, asks the level data for an
 * element, and then for the delay to the next one.
 */
#include "TesmarGroup.Runner/spawner.h"

#include "platform/engine/random.h"

namespace TesmarGroup::Runner {

GameElement* Spawner::Create(const ElementTemplate* element, engine::Vector3 position, engine::GameObject* parent) {
  if (!element || !element->prefab) return nullptr;
  engine::GameObject* instance = element->prefab->Instantiate(parent);
  instance->SetPosition(position);
  instance->SetRotation(engine::Quaternion::Identity());
  return instance->GetComponent<GameElement>();
}

void Spawner::Report(GameElement* element) {
  // Create returns null without a template or prefab, so a turn that yields no element passes
  // quietly.
  if (!element) return;
  if (auto* obstacle = dynamic_cast<Obstacle*>(element))
    ObstacleSpawned.Invoke(obstacle);
  else if (auto* collectable = dynamic_cast<Collectable*>(element))
    CollectableSpawned.Invoke(collectable);
}

void RandomSpawner::Update() {
  if (!ServiceEnabled() || !_levelData || !gameTime) return;
  const float now = gameTime->CurrentTime();
  if (now <= _spawnTime) return;
  Spawn(now);
  // Counted from this frame: at time 5 with a delay of 2, the next spawn comes in the first frame
  // past 7.
  _spawnTime = now + _levelData->GetSpawnDelay(now);
}

void RandomSpawner::Spawn(float time) {
  const ElementTemplate* element = _levelData->GetGameElement(time);
  const float u = engine::Random::Range(0.0f, 1.0f);
  const engine::Vector3 a = lineStart ? lineStart->position() : engine::Vector3{};
  const engine::Vector3 b = lineEnd ? lineEnd->position() : a;
  // With ends at x -2 and 2, a u of 0.75 gives x 1.
  Report(Create(element, a + (b - a) * u, parent.Get()));
}

}  // namespace TesmarGroup::Runner
