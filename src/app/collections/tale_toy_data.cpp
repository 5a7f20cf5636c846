/*
 * Implements the tale and toy records together: loading them from JSON assets, testing their
 * marks, counting the opened ones and resolving picture paths. Both Load methods go through
 * LoadCollection, which reads plain records and then gives each its own shared_ptr, so that lists,
 * popups and controllers can hold the same record. The counts are worked out from the marks on
 * each call and left in a static.
 */
#include <cstdio>

#include "app/collections/opened_mark.h"
#include "app/collections/tale_data.h"
#include "app/collections/toy_data.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/json.h"

namespace {

// A record with an empty name counts as unopened, without a lookup under an empty key.
bool Opened(const std::string& key) { return !key.empty() && OpenedMark::IsOpened(key); }

template <class Record>
struct AssetFile {
  std::vector<Record> collectionData;
};

template <class Record>
constexpr auto JsonMembers(json::For<AssetFile<Record>>) {
  return std::tuple{json::Member("collectionData", &AssetFile<Record>::collectionData)};
}

// A missing asset and unreadable text both give null, so callers must check the result; an asset
// with an empty array gives an empty collection instead.
template <class Collection, class Record>
std::shared_ptr<Collection> LoadCollection(const std::string& name) {
  std::optional<std::string> text = engine::Resources::LoadText(name);
  if (!text) {
    engine::Debug::LogError("No data asset " + name);
    return nullptr;
  }
  json::Result<AssetFile<Record>> read = json::Deserialize<AssetFile<Record>>(*text);
  if (!read) {
    engine::Debug::LogError("The data asset " + name + " does not read: " + read.Error());
    return nullptr;
  }
  auto collection = std::make_shared<Collection>();
  for (Record& r : read.Value().collectionData) collection->collectionData.push_back(std::make_shared<Record>(r));
  return collection;
}

}  // namespace

bool TaleData::IsOpened() const { return Opened(name); }
bool ToyData::IsOpened() const { return Opened(nameOfToy); }

engine::Color ToyData::Background() const {
  // Alpha starts at 255 because "#rrggbb" leaves the fourth conversion unfilled; three conversions
  // are therefore enough.
  unsigned r = 255, g = 255, b = 255, a = 255;
  const size_t length = backgroundColor.size();
  if ((length != 7 && length != 9) || backgroundColor[0] != '#' ||
      std::sscanf(backgroundColor.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) < 3)
    return {};
  if (length == 7) a = 255;
  // Scales 0-255 to 0-1: "#ff800040" reads as 255, 128, 0, 64 and becomes 1, about 0.502, 0 and
  // about 0.251.
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

int TaleCollectionData::CheckAvailableTales() const {
  int count = 0;
  // The && skips null entries and yields a bool, which adds 0 or 1.
  for (auto& tale : collectionData) count += tale && tale->IsOpened();
  taleAvailable = count;
  engine::Debug::Log("Tale available " + std::to_string(count));
  return count;
}

int ToyCollectionData::CheckAvailableToys() const {
  int count = 0;
  for (auto& toy : collectionData) count += toy && toy->IsOpened();
  toyAvailable = count;
  engine::Debug::Log("Toy available " + std::to_string(count));
  return count;
}

std::shared_ptr<TaleCollectionData> TaleCollectionData::Load(const std::string& name) {
  return LoadCollection<TaleCollectionData, TaleData>(name);
}

std::shared_ptr<ToyCollectionData> ToyCollectionData::Load(const std::string& name) {
  return LoadCollection<ToyCollectionData, ToyData>(name);
}

engine::SpritePtr ContentSprite(const std::string& path) {
  if (path.empty()) return nullptr;
  engine::SpritePtr sprite = engine::Resources::LoadSprite(path);
  if (!sprite) engine::Debug::LogError("No picture " + path);
  return sprite;
}
