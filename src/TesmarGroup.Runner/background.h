#pragma once
// The endless background: per level a start tile, repeatable tiles chosen at random and a
// transition tile, pooled per template and recycled when they leave the field at the bottom.
// Tiles are placed by local height along their parent's up axis: 0 is the bottom of the field,
// the screen height (twice the camera's orthographic size) its top.
#include <map>
#include <string>
#include <vector>

#include "TesmarGroup.Runner/game_service.h"
#include "TesmarGroup.Runner/game_time.h"
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/resources.h"

namespace TesmarGroup::Runner {

class BackgroundTile : public engine::Component {
 public:
  float height = 0;
  float Height() const { return height; }
  void SetActive(bool value);
  bool IsActive() const;
};

// A tile template with the height its root's tile declares.
struct TileTemplate {
  engine::TemplatePtr prefab;
  float height = 0;
};

class LevelBackground : public engine::Component {
 public:
  std::string start;               // template paths
  std::vector<std::string> tiles;  // at least one, each of positive height
  std::string transition;

  // Whether every template loads and has a positive height; a level that does not would cover
  // no height and loop for ever, so the scroller refuses it (logged).
  bool IsUsable();
  const TileTemplate& GetStartTile();
  const TileTemplate& GetTransitionTile();
  std::vector<const TileTemplate*> GetTilePrefabs(float height);

 private:
  void Load();
  bool _loaded = false, _usable = false;
  TileTemplate _start, _transition;
  std::vector<TileTemplate> _tiles;
};

class BackgroundTileFactory : public engine::Component {
 public:
  engine::Handle<engine::GameObject> backgroundParents;

  std::vector<BackgroundTile*> GetTiles(LevelBackground& level, float levelHeight, float startHeightOffset);
  std::vector<BackgroundTile*> GetNewLevel(LevelBackground& level, float levelHeight, float startHeightOffset);
  BackgroundTile* GetTransition(LevelBackground& level, float startHeight);
  void ReturnTile(BackgroundTile& tile) { tile.SetActive(false); }

 private:
  BackgroundTile* SetupTile(const TileTemplate& tile, float height);
  std::vector<BackgroundTile*> SetupTiles(const std::vector<const TileTemplate*>& tiles, float startHeight);
  BackgroundTile* GetTileFromPool(const TileTemplate& tile);
  std::map<const engine::Template*, std::vector<engine::Handle<BackgroundTile>>> _tilePool;
};

class BackgroundScroller : public GameService {
 public:
  engine::Handle<GameTime> gameTime;
  engine::Handle<engine::Camera> gameCamera;
  float scrollingSpeed = 1;
  engine::Handle<BackgroundTileFactory> factory;

  void StartLevel(LevelBackground* level);
  void Update() override;
  // Moves the tiles by `deltaTime` seconds of scrolling (what Update does with the frame's time).
  void Scroll(float deltaTime);
  const std::vector<engine::Handle<BackgroundTile>>& instances() const { return _instances; }
  float ScreenHeight() const;

 protected:
  void OnStopService() override { _level.Reset(); }

 private:
  void TransitToLevel(LevelBackground& level);
  void Add(const std::vector<BackgroundTile*>& tiles);
  void ReturnAll();
  BackgroundTile* Highest() const;
  std::vector<engine::Handle<BackgroundTile>> _instances;
  engine::Handle<LevelBackground> _level;
};

}  // namespace TesmarGroup::Runner
