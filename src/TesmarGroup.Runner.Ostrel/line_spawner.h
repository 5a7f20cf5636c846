#pragma once
// Rows of elements at the top of the road: some lanes get an obstacle that fits them, always
// leaving one free, and the free lanes may get a collectable.
#include <vector>

#include "TesmarGroup.Runner.Ostrel/line_obstacle.h"
#include "TesmarGroup.Runner/spawner.h"
#include "platform/engine/animation_curve.h"

class LineSpawner : public TesmarGroup::Runner::Spawner {
 public:
  using LineAlignment = TesmarGroup::Runner::Ostrel::LineObstacle::LineAlignment;

  // A lane's spawn point: the object it sits on, and the side of the road it is.
  class PositionsData : public engine::Component {
   public:
    LineAlignment alignment = LineAlignment::None;
    engine::GameObject* Position() const { return gameObject(); }
    LineAlignment Alignment() const { return alignment; }
  };

  engine::Handle<TesmarGroup::Runner::GameTime> gameTime;
  engine::Handle<engine::GameObject> parent;
  engine::AnimationCurve obstacles = engine::AnimationCurve::EaseInOut(0, 1, 100, 2);
  float collectable = 0.1f;
  std::vector<engine::Handle<PositionsData>> positions;

  void SetSpawnerData(TesmarGroup::Runner::AbstractSpawnerData* spawnerData) override { _levelData = spawnerData; }
  void Update() override;
  void SpawnRow(float time);

 protected:
  void OnStartService() override { _spawnTime = 0; }

 private:
  engine::Handle<TesmarGroup::Runner::AbstractSpawnerData> _levelData;
  float _spawnTime = 0;
};
