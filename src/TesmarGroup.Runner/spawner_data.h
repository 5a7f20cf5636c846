#pragma once
// Level data: which element templates a level spawns and curves over game time for their speed,
// the delay between spawns and the share of collectables. The data lives on an object of the
// game's content; templates are named by resource path and loaded on first use, each with an
// inactive prototype that choices read (an obstacle's lane alignment) without building one.
#include <functional>
#include <string>
#include <vector>

#include "TesmarGroup.Runner/game_elements.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"
#include "platform/engine/resources.h"

namespace TesmarGroup::Runner {

// A template and what its root carries.
struct ElementTemplate {
  engine::TemplatePtr prefab;
  GameElement* prototype = nullptr;
};

class AbstractSpawnerData : public engine::Component {
 public:
  std::vector<std::string> obstacles;
  std::vector<std::string> collectables;

  const std::vector<ElementTemplate>& Obstacles();
  const std::vector<ElementTemplate>& Collectables();

  virtual float GetSpeed(float time) const = 0;
  virtual float GetSpawnDelay(float time) const = 0;
  // Null when the list, or the part the predicate keeps, is empty (logged once per kind).
  virtual const ElementTemplate* GetObstacle();
  virtual const ElementTemplate* GetObstacle(const std::function<bool(const GameElement&)>& predicate);
  virtual const ElementTemplate* GetCollectable();
  virtual const ElementTemplate* GetCollectable(const std::function<bool(const GameElement&)>& predicate);
  virtual const ElementTemplate* GetGameElement(float time) = 0;

 protected:
  void LoadTemplates();

 private:
  const ElementTemplate* Pick(const std::vector<ElementTemplate>& list,
                              const std::function<bool(const GameElement&)>* predicate, const char* kind);
  bool _loaded = false;
  bool _loggedEmpty = false;
  std::vector<ElementTemplate> _obstacles, _collectables;
};

class SpawnerData : public AbstractSpawnerData {
 public:
  engine::AnimationCurve obstacleSpawnDelay = engine::AnimationCurve::Constant(0, 1, 1);
  engine::AnimationCurve obstacleSpeedCurve = engine::AnimationCurve::Constant(0, 1, 3);
  engine::AnimationCurve rateOfCollectableCurve = engine::AnimationCurve::Constant(0, 1, 0.1f);

  float GetSpeed(float time) const override { return obstacleSpeedCurve.Evaluate(time); }
  float GetSpawnDelay(float time) const override { return obstacleSpawnDelay.Evaluate(time); }
  const ElementTemplate* GetGameElement(float time) override;
};

}  // namespace TesmarGroup::Runner
