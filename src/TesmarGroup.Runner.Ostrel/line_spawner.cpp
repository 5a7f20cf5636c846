/*
 * Spawns a row when the level's delay has passed, dealing obstacles and collectables to the lanes
 * in random order.
 */
#include "TesmarGroup.Runner.Ostrel/line_spawner.h"

#include <algorithm>

#include "platform/engine/random.h"

using TesmarGroup::Runner::ElementTemplate;
using TesmarGroup::Runner::GameElement;
using TesmarGroup::Runner::Ostrel::LineObstacle;

void LineSpawner::Update() {
  if (!ServiceEnabled() || !_levelData || !gameTime) return;
  const float now = gameTime->CurrentTime();
  // The start value is 0, so the first row comes as soon as the game time is above 0.
  if (now <= _spawnTime) return;
  SpawnRow(now);
  _spawnTime = now + _levelData->GetSpawnDelay(now);
}

void LineSpawner::SpawnRow(float time) {
  TesmarGroup::Runner::AbstractSpawnerData* data = _levelData.Get();
  if (!data || positions.empty()) return;
  // The cap is one less than the number of lanes. With three lanes set and c = 1.4, the lanes at 0
  // and 1 are dealt obstacles and the one at 2 is left to the collectable draw.
  const float bound = std::clamp(obstacles.Evaluate(time), 0.0f, static_cast<float>(positions.size() - 1));
  const float c = engine::Random::Range(0.0f, bound);

  std::vector<std::pair<float, PositionsData*>> lanes;
  for (auto& p : positions)
    if (p) lanes.emplace_back(engine::Random::value(), p.Get());
  // Sorting by the random keys shuffles the lanes, so the obstacles don't favour the first
  // entries.
  std::stable_sort(lanes.begin(), lanes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  for (size_t i = 0; i < lanes.size(); ++i) {
    PositionsData* lane = lanes[i].second;
    const LineAlignment side = lane->Alignment();
    const ElementTemplate* element = nullptr;
    if (c > static_cast<float>(i)) {
      // A lane that no obstacle fits stays empty.
      element = data->GetObstacle([side](const GameElement& e) {
        const auto* line = dynamic_cast<const LineObstacle*>(&e);
        return !line || line->IsAvailableAlignment(side);
      });
    } else if (engine::Random::value() < collectable) {
      element = data->GetCollectable();
    }
    GameElement* made = Create(element, lane->Position()->position(), parent.Get());
    // GetObstacle also accepts an obstacle of the opposite side that can be flipped, so the made
    // copy is turned here.
    if (auto* line = dynamic_cast<LineObstacle*>(made); line && line->NeededFlip(side)) line->Flip();
    Report(made);
  }
}
