/*
 * Turns a level's template paths into ready-to-choose templates and picks one at random for a
 * spawn. The first request for a list loads both, building an inactive prototype for each usable
 * path, and later requests reuse them. A pick filters a list by reading those prototypes, then
 * draws evenly among what is left. The pointers it returns point into the lists, which are filled
 * once and not changed afterwards here.
 */
#include "TesmarGroup.Runner/spawner_data.h"

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"

namespace TesmarGroup::Runner {

namespace {

// Appends an entry for each path that loads and carries a GameElement; a bad path is logged and
// skipped, so `out` may end up shorter than `paths`.
void LoadList(const std::vector<std::string>& paths, engine::GameObject* holder, std::vector<ElementTemplate>& out) {
  for (const std::string& path : paths) {
    engine::TemplatePtr prefab = engine::Resources::Load(path);
    if (!prefab) {
      engine::Debug::LogError("Runner: no element template " + path);
      continue;
    }
    engine::GameObject* prototype = prefab->Instantiate(holder, false);
    auto* element = prototype->GetComponent<GameElement>();
    if (!element) {
      engine::Debug::LogError("Runner: the template " + path + " is no game element");
      // Nothing in the list would refer to this prototype, so it is destroyed instead of staying
      // under the holder.
      engine::Object::Destroy(prototype);
      continue;
    }
    out.push_back({prefab, element});
  }
}

}  // namespace

void AbstractSpawnerData::LoadTemplates() {
  if (_loaded) return;
  // Set before loading, so paths that fail are not tried or logged again on later requests.
  _loaded = true;
  // Prototypes sit inactive under an inactive holder: nothing on them ever runs or touches.
  engine::GameObject* holder = engine::GameObject::Create("Prototypes", gameObject());
  // Must come before the lists load, because the prototypes are created under this holder.
  holder->SetActive(false);
  LoadList(obstacles, holder, _obstacles);
  LoadList(collectables, holder, _collectables);
}

const std::vector<ElementTemplate>& AbstractSpawnerData::Obstacles() {
  LoadTemplates();
  return _obstacles;
}

const std::vector<ElementTemplate>& AbstractSpawnerData::Collectables() {
  LoadTemplates();
  return _collectables;
}

const ElementTemplate* AbstractSpawnerData::Pick(const std::vector<ElementTemplate>& list,
                                                 const std::function<bool(const GameElement&)>* predicate,
                                                 const char* kind) {
  std::vector<const ElementTemplate*> kept;
  for (const ElementTemplate& t : list)
    if (!predicate || (*predicate)(*t.prototype)) kept.push_back(&t);
  if (kept.empty()) {
    // An empty choice spawns nothing in its slot; one line says why the level looks thin.
    if (!_loggedEmpty)
      engine::Debug::LogWarning(std::string("Runner: no ") + kind + " to choose from in " + gameObject()->name());
    _loggedEmpty = true;
    return nullptr;
  }
  // The upper bound is exclusive: with three kept templates the index is 0, 1 or 2. The empty case
  // has already returned.
  return kept[engine::Random::Range(0, static_cast<int>(kept.size()))];
}

const ElementTemplate* AbstractSpawnerData::GetObstacle() { return Pick(Obstacles(), nullptr, "obstacle"); }

const ElementTemplate* AbstractSpawnerData::GetObstacle(const std::function<bool(const GameElement&)>& predicate) {
  return Pick(Obstacles(), &predicate, "obstacle");
}

const ElementTemplate* AbstractSpawnerData::GetCollectable() { return Pick(Collectables(), nullptr, "collectable"); }

const ElementTemplate* AbstractSpawnerData::GetCollectable(const std::function<bool(const GameElement&)>& predicate) {
  return Pick(Collectables(), &predicate, "collectable");
}

// The curve value is the chance of a collectable: at 0.1, a draw of 0.05 gives a collectable and
// 0.4 an obstacle. If the chosen kind has nothing to offer the result is null; the other kind is
// not tried.
const ElementTemplate* SpawnerData::GetGameElement(float time) {
  const float r = engine::Random::Range(0.0f, 1.0f);
  return r < rateOfCollectableCurve.Evaluate(time) ? GetCollectable() : GetObstacle();
}

}  // namespace TesmarGroup::Runner
