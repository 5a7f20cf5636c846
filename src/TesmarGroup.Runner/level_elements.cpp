/*
 * Collects the elements a spawner announces, so that pause, resume and stop reach them as well as
 * the services. It listens only while the component is enabled.
 */
#include "TesmarGroup.Runner/level_elements.h"

#include <algorithm>

namespace TesmarGroup::Runner {

void LevelElements::OnEnable() {
  Spawner* s = spawner.Get();
  if (!s) return;
  // Remembered apart from the public field, so OnDisable unsubscribes from this same spawner even
  // if the field has been changed since.
  _subscribed = s;
  _obstacleSub = s->ObstacleSpawned.Subscribe(this, [this](Obstacle* o) { Add(o); });
  _collectableSub = s->CollectableSpawned.Subscribe(this, [this](Collectable* c) { Add(c); });
}

void LevelElements::OnDisable() {
  if (Spawner* s = _subscribed.Get()) {
    s->ObstacleSpawned.Unsubscribe(_obstacleSub);
    s->CollectableSpawned.Unsubscribe(_collectableSub);
  }
  _subscribed.Reset();
}

const std::vector<engine::Handle<GameElement>>& LevelElements::GetElements() {
  std::erase_if(_gameElements, [](const engine::Handle<GameElement>& e) { return !e; });
  return _gameElements;
}

void LevelElements::OnPause() {
  for (auto& e : GetElements()) e->Pause();
}

void LevelElements::OnResume() {
  for (auto& e : GetElements()) e->Resume();
}

void LevelElements::DestroyAllElements() {
  // A copy, so the loop stays valid if disabling an element alters the list; the check below skips
  // elements that went away meanwhile.
  const auto elements = GetElements();
  for (auto& e : elements)
    if (e) e->Disable();
  _gameElements.clear();
}

}  // namespace TesmarGroup::Runner
