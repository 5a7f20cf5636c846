#pragma once
// The avatar pictures, a data asset of two parallel lists indexed by avatar id: the chosen look
// and the normal look (also the profile picture).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui_controls.h"

struct AvatarCollection {
  std::vector<engine::SpritePtr> imageEnableData;
  std::vector<engine::SpritePtr> imageDisableData;

  // The text asset `assetName`, read once per run; null (logged) when absent or unreadable.
  static std::shared_ptr<const AvatarCollection> Load(const std::string& assetName);
  static std::shared_ptr<const AvatarCollection> FromJson(const std::string& text, const std::string& assetName);

  // The picture of `id` in `list`, or null when the list has no such entry.
  static engine::SpritePtr At(const std::vector<engine::SpritePtr>& list, int id);
};
