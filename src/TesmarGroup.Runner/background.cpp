/*
 * Builds the scrolling background from pooled tiles. A level loads its templates on first use and
 * picks random ones to cover a height; the factory turns the picks into active tiles stacked
 * upwards; the scroller moves them down, hands back those below the field and asks for more at the
 * top. An inactive tile is a free one, and both the pool and the scroller's list rely on that
 * flag. So returned tiles must leave the list before new ones are requested.
 */
#include "TesmarGroup.Runner/background.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace TesmarGroup::Runner {

void BackgroundTile::SetActive(bool value) { gameObject()->SetActive(value); }
bool BackgroundTile::IsActive() const { return gameObject()->activeSelf(); }

namespace {

// The template and its tile's height, read from an inactive instance that is let go at once.
bool LoadTile(const std::string& path, TileTemplate& out) {
  out.prefab = engine::Resources::Load(path);
  if (!out.prefab) {
    engine::Debug::LogError("Runner: no background tile template " + path);
    return false;
  }
  engine::GameObject* probe = out.prefab->Instantiate(nullptr, false);
  auto* tile = probe->GetComponent<BackgroundTile>();
  out.height = tile ? tile->Height() : 0;
  engine::Object::Destroy(probe);
  if (!tile) engine::Debug::LogError("Runner: the template " + path + " is no background tile");
  return tile != nullptr;
}

}  // namespace

void LevelBackground::Load() {
  if (_loaded) return;
  // Set before the work, so a failed load is remembered too and its errors are logged once, not at
  // each query.
  _loaded = true;
  _usable = LoadTile(start, _start) && LoadTile(transition, _transition) && !tiles.empty();
  for (const std::string& path : tiles) {
    TileTemplate t;
    // LoadTile stands first in the && so that it runs for each path and logs each bad template,
    // even after one has failed.
    _usable = LoadTile(path, t) && _usable;
    _tiles.push_back(t);
  }
  const auto positive = [](const TileTemplate& t) { return t.height > 0; };
  _usable = _usable && positive(_start) && positive(_transition) && std::all_of(_tiles.begin(), _tiles.end(), positive);
  if (!_usable)
    engine::Debug::LogError("Runner: the level background " + gameObject()->name() +
                            " needs tiles, each with a positive height; it is not used");
}

bool LevelBackground::IsUsable() {
  Load();
  return _usable;
}

const TileTemplate& LevelBackground::GetStartTile() {
  Load();
  return _start;
}

const TileTemplate& LevelBackground::GetTransitionTile() {
  Load();
  return _transition;
}

// Picks random tiles until their heights add up to the request: 10 units from tiles of 4 give
// three tiles, 12 high. A height of zero or less gives none. The pointers refer into _tiles, which
// stays unchanged once Load has run.
std::vector<const TileTemplate*> LevelBackground::GetTilePrefabs(float height) {
  std::vector<const TileTemplate*> out;
  if (!IsUsable()) return out;
  while (height > 0) {
    const TileTemplate& t = _tiles[engine::Random::Range(0, static_cast<int>(_tiles.size()))];
    out.push_back(&t);
    height -= t.height;
  }
  return out;
}

// The tile comes back inactive, so the caller must activate it before asking for the same template
// again, or both requests would get the same tile.
BackgroundTile* BackgroundTileFactory::GetTileFromPool(const TileTemplate& tile) {
  auto& pool = _tilePool[tile.prefab.get()];
  std::erase_if(pool, [](const engine::Handle<BackgroundTile>& t) { return !t; });
  for (auto& t : pool)
    if (!t->IsActive()) return t.Get();
  engine::GameObject* instance = tile.prefab->Instantiate(backgroundParents.Get());
  instance->SetActive(false);
  auto* made = instance->GetComponent<BackgroundTile>();
  pool.emplace_back(made);
  return made;
}

BackgroundTile* BackgroundTileFactory::SetupTile(const TileTemplate& tile, float height) {
  BackgroundTile* t = GetTileFromPool(tile);
  t->SetActive(true);
  t->gameObject()->localPosition = {0, height, 0};
  return t;
}

std::vector<BackgroundTile*> BackgroundTileFactory::SetupTiles(const std::vector<const TileTemplate*>& tiles,
                                                               float startHeight) {
  std::vector<BackgroundTile*> out;
  for (const TileTemplate* t : tiles) {
    out.push_back(SetupTile(*t, startHeight));
    startHeight += t->height;
  }
  return out;
}

std::vector<BackgroundTile*> BackgroundTileFactory::GetTiles(LevelBackground& level, float levelHeight,
                                                             float startHeightOffset) {
  return SetupTiles(level.GetTilePrefabs(levelHeight), startHeightOffset);
}

std::vector<BackgroundTile*> BackgroundTileFactory::GetNewLevel(LevelBackground& level, float levelHeight,
                                                                float startHeightOffset) {
  if (!level.IsUsable()) return {};
  std::vector<const TileTemplate*> tiles{&level.GetStartTile()};
  // The start tile counts towards the height: with a level height of 10 and a start tile of 4, the
  // random tiles cover the other 6.
  for (const TileTemplate* t : level.GetTilePrefabs(levelHeight - level.GetStartTile().height)) tiles.push_back(t);
  return SetupTiles(tiles, startHeightOffset);
}

BackgroundTile* BackgroundTileFactory::GetTransition(LevelBackground& level, float startHeight) {
  if (!level.IsUsable()) return nullptr;
  return SetupTile(level.GetTransitionTile(), startHeight);
}

float BackgroundScroller::ScreenHeight() const {
  const engine::Camera* camera = gameCamera.Get();
  return camera ? camera->orthographicSize * 2 : 10.0f;
}

void BackgroundScroller::Add(const std::vector<BackgroundTile*>& tiles) {
  for (BackgroundTile* t : tiles) _instances.emplace_back(t);
}

void BackgroundScroller::ReturnAll() {
  if (BackgroundTileFactory* f = factory.Get())
    for (auto& t : _instances)
      if (t) f->ReturnTile(*t);
  _instances.clear();
}

// Compares top edges, since heights differ: a tile at 2 that is 9 high outranks one at 8 that is 2
// high.
BackgroundTile* BackgroundScroller::Highest() const {
  BackgroundTile* best = nullptr;
  float top = 0;
  for (auto& h : _instances) {
    BackgroundTile* t = h.Get();
    if (!t) continue;
    const float tileTop = t->gameObject()->localPosition.y + t->Height();
    if (!best || tileTop > top) {
      best = t;
      top = tileTop;
    }
  }
  return best;
}

void BackgroundScroller::StartLevel(LevelBackground* level) {
  if (!level || !factory) return;
  if (!level->IsUsable()) return;  // logged by the level
  // With no current level, at first or after a stop, the field is rebuilt from the bottom;
  // otherwise the tiles in view stay.
  if (!_level) {
    ReturnAll();
    Add(factory->GetNewLevel(*level, ScreenHeight(), 0));
  } else {
    TransitToLevel(*level);
  }
  // Stored last, because TransitToLevel takes the transition tile from the level being left.
  _level = level;
}

void BackgroundScroller::TransitToLevel(LevelBackground& level) {
  LevelBackground* old = _level.Get();
  if (!old) throw std::logic_error("_level is null");
  const float screen = ScreenHeight();
  // Tiles wholly above the field give way to the new level, which starts at the lowest of them.
  bool found = false;
  float h = 0;
  for (auto& t : _instances) {
    if (!t || !t->IsActive()) continue;
    const float y = t->gameObject()->localPosition.y;
    // With a screen of 10 and tiles at 3, 8 and 13, the one at 13 goes and h becomes 13. A tile at
    // exactly 10 stays.
    if (y > screen) {
      h = found ? std::min(h, y) : y;
      found = true;
      factory->ReturnTile(*t);
    }
  }
  // The factory may hand the returned tiles out again below; left in the list, they would be
  // listed twice and move two steps a frame.
  std::erase_if(_instances, [](const engine::Handle<BackgroundTile>& t) { return !t || !t->IsActive(); });
  if (!found) {
    BackgroundTile* highest = Highest();
    if (!highest) {
      Add(factory->GetNewLevel(level, screen, 0));
      return;
    }
    // Nothing lay above the field, so the join goes on top of the highest tile.
    h = highest->gameObject()->localPosition.y + highest->Height();
  }
  if (BackgroundTile* transition = factory->GetTransition(*old, h)) _instances.emplace_back(transition);
  Add(factory->GetNewLevel(level, screen, h));
}

void BackgroundScroller::Update() { Scroll(static_cast<float>(engine::Time::deltaTime())); }

void BackgroundScroller::Scroll(float deltaTime) {
  if (!ServiceEnabled() || !_level || !factory) return;
  const float speed = gameTime ? gameTime->GameSpeed() : 1.0f;
  // A scrolling speed of 2 at game speed 1.5 moves tiles 0.06 units in 0.02 seconds.
  const float step = scrollingSpeed * speed * deltaTime;
  for (auto& t : _instances)
    if (t && t->IsActive()) t->gameObject()->localPosition.y -= step;
  for (auto& t : _instances)
    if (t && t->gameObject()->localPosition.y + t->Height() < 0) factory->ReturnTile(*t);
  std::erase_if(_instances, [](const engine::Handle<BackgroundTile>& t) { return !t || !t->IsActive(); });
  const float screen = ScreenHeight();
  BackgroundTile* highest = Highest();
  if (!highest) {
    Add(factory->GetTiles(*_level, screen, 0));
  } else if (highest->gameObject()->localPosition.y < screen) {
    Add(factory->GetTiles(*_level, screen, highest->gameObject()->localPosition.y + highest->Height()));
  }
}

}  // namespace TesmarGroup::Runner
