#pragma once
// Spawners create element instances from the current level data and report each new one.
#include "TesmarGroup.Runner/game_service.h"
#include "TesmarGroup.Runner/game_time.h"
#include "TesmarGroup.Runner/spawner_data.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner {

class Spawner : public GameService {
 public:
  engine::Event<Obstacle*> ObstacleSpawned;
  engine::Event<Collectable*> CollectableSpawned;

  virtual void SetSpawnerData(AbstractSpawnerData* spawnerData) = 0;

 protected:
  // An instance of `element` at a world position with no rotation, under `parent`; null for none.
  static GameElement* Create(const ElementTemplate* element, engine::Vector3 position, engine::GameObject* parent);
  void Report(GameElement* element);
};

class RandomSpawner : public Spawner {
 public:
  engine::Handle<engine::GameObject> lineStart, lineEnd, parent;
  engine::Handle<GameTime> gameTime;

  void SetSpawnerData(AbstractSpawnerData* spawnerData) override { _levelData = spawnerData; }
  void Update() override;

 protected:
  void OnStartService() override { _spawnTime = 0; }

 private:
  void Spawn(float time);
  engine::Handle<AbstractSpawnerData> _levelData;
  float _spawnTime = 0;
};

}  // namespace TesmarGroup::Runner
