#pragma once
// Icons of the status levels, with a default for a level without one.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui_controls.h"

namespace TesmarGroup::LevelStatistic::Description {

struct LevelIcon {
  int level = 0;
  engine::SpritePtr icon;
};

class LevelIcons {
 public:
  engine::SpritePtr defaultIcon;
  std::vector<LevelIcon> collectionOfLevelIcons;

  // The icon of the first pair of that level; the default when none or when its icon is unset.
  engine::SpritePtr GetIconByLevel(int level) const;

  // The data asset {"defaultIcon": PATH, "collectionOfLevelIcons": [{"level", "icon": PATH}]};
  // null (logged) when absent or unreadable.
  static std::shared_ptr<const LevelIcons> Load(const std::string& assetName);
};

}  // namespace TesmarGroup::LevelStatistic::Description
