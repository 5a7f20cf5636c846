/*
 * Reads the level icons from a JSON text asset and answers lookups by level. Load parses the text
 * into plain records holding paths, then turns each path into a sprite, so GetIconByLevel works on
 * loaded pictures and touches no resources.
 */
#include "app/profile/level_icons.h"

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/json.h"

namespace {

// The JSON form of a pair: the icon is still a path. A key name changed in JsonMembers must change
// in the asset too.
struct LevelIconRecord {
  int level = 0;
  std::string icon;
};

struct LevelIconsRecord {
  std::string defaultIcon;
  std::vector<LevelIconRecord> collectionOfLevelIcons;
};

constexpr auto JsonMembers(json::For<LevelIconRecord>) {
  return std::tuple{json::Member("level", &LevelIconRecord::level), json::Member("icon", &LevelIconRecord::icon)};
}

constexpr auto JsonMembers(json::For<LevelIconsRecord>) {
  return std::tuple{json::Member("defaultIcon", &LevelIconsRecord::defaultIcon),
                    json::Member("collectionOfLevelIcons", &LevelIconsRecord::collectionOfLevelIcons)};
}

// An empty path means no picture and is not looked up.
engine::SpritePtr Picture(const std::string& path) {
  return path.empty() ? nullptr : engine::Resources::LoadSprite(path);
}

}  // namespace

namespace TesmarGroup::LevelStatistic::Description {

engine::SpritePtr LevelIcons::GetIconByLevel(int level) const {
  // A linear search in asset order, so the earlier of two pairs with the same level wins.
  for (const LevelIcon& pair : collectionOfLevelIcons)
    if (pair.level == level) return pair.icon ? pair.icon : defaultIcon;
  return defaultIcon;
}

std::shared_ptr<const LevelIcons> LevelIcons::Load(const std::string& assetName) {
  std::optional<std::string> text = engine::Resources::LoadText(assetName);
  if (!text) {
    engine::Debug::LogError("No level icons " + assetName);
    return nullptr;
  }
  json::Result<LevelIconsRecord> read = json::Deserialize<LevelIconsRecord>(*text);
  if (!read) {
    engine::Debug::LogError(assetName + ": " + read.Error());
    return nullptr;
  }
  auto icons = std::make_shared<LevelIcons>();
  icons->defaultIcon = Picture(read->defaultIcon);
  // A pair with an empty path is kept with a null icon; the lookup then gives the default for that
  // level.
  for (const LevelIconRecord& r : read->collectionOfLevelIcons)
    icons->collectionOfLevelIcons.push_back({r.level, Picture(r.icon)});
  return icons;
}

}  // namespace TesmarGroup::LevelStatistic::Description
