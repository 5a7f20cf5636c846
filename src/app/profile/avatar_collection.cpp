/*
 * Reads avatar collections from JSON text assets and resolves their picture paths to sprites. Load
 * looks in a process-wide cache first, and on a miss reads the text and passes it to FromJson.
 * Callers then pick a picture by avatar id through At, which answers null for an id outside the
 * list.
 */
#include "app/profile/avatar_collection.h"

#include <map>

#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"
#include "platform/engine/resources.h"
#include "platform/json.h"

namespace {

struct AvatarCollectionRecord {
  std::vector<std::string> imageEnableData;
  std::vector<std::string> imageDisableData;
};

constexpr auto JsonMembers(json::For<AvatarCollectionRecord>) {
  return std::tuple{json::Member("imageEnableData", &AvatarCollectionRecord::imageEnableData, json::Required),
                    json::Member("imageDisableData", &AvatarCollectionRecord::imageDisableData, json::Required)};
}

struct Loaded {
  std::map<std::string, std::shared_ptr<const AvatarCollection>> byName;
};

// A picture that cannot be loaded still takes its place as null, because the position is the
// avatar id. For the paths a, missing, c the result is a, null, c, and id 2 still finds c; leaving
// the gap out would shift every later avatar.
std::vector<engine::SpritePtr> Pictures(const std::vector<std::string>& paths, const std::string& assetName) {
  std::vector<engine::SpritePtr> out;
  for (const std::string& path : paths) {
    engine::SpritePtr sprite = engine::Resources::LoadSprite(path);
    if (!sprite) engine::Debug::LogError(assetName + ": no picture " + path);
    out.push_back(std::move(sprite));
  }
  return out;
}

}  // namespace

std::shared_ptr<const AvatarCollection> AvatarCollection::FromJson(const std::string& text,
                                                                   const std::string& assetName) {
  json::Result<AvatarCollectionRecord> read = json::Deserialize<AvatarCollectionRecord>(text);
  if (!read) {
    engine::Debug::LogError(assetName + ": " + read.Error());
    return nullptr;
  }
  auto collection = std::make_shared<AvatarCollection>();
  collection->imageEnableData = Pictures(read->imageEnableData, assetName);
  collection->imageDisableData = Pictures(read->imageDisableData, assetName);
  return collection;
}

std::shared_ptr<const AvatarCollection> AvatarCollection::Load(const std::string& assetName) {
  // A reference into the process state, so the assignment further down fills the cache itself.
  auto& loaded = engine::ProcessState::Of<Loaded>().byName;
  // A failed load is cached as null and also returns here, so a missing or unreadable asset is
  // logged once and not tried again in this run.
  if (auto it = loaded.find(assetName); it != loaded.end()) return it->second;
  std::shared_ptr<const AvatarCollection> collection;
  if (std::optional<std::string> text = engine::Resources::LoadText(assetName))
    collection = FromJson(*text, assetName);
  else
    engine::Debug::LogError("No avatar collection " + assetName);
  loaded[assetName] = collection;
  return collection;
}

engine::SpritePtr AvatarCollection::At(const std::vector<engine::SpritePtr>& list, int id) {
  // With 5 entries ids 0 to 4 are valid, and -1 and 5 give null. A null can also be an entry whose
  // picture failed to load.
  return id >= 0 && id < static_cast<int>(list.size()) ? list[id] : nullptr;
}
