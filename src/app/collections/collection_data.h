#pragma once
// One collection (set) of the collections list, as the server sends it, with its pictures
// loaded on demand and kept while the record lives.
#include <cstdint>
#include <memory>
#include <string>

#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "app/collections/cached_sprite_load.h"
#include "platform/json.h"

class CollectionData {
 public:
  using Callback = CachedSpriteLoad::Callback;
  using Progressor = CachedSpriteLoad::Progressor;

  int64_t id = 0;
  std::string catalogName;
  std::string name;
  std::string backgroundImage;
  std::string previewImage;
  int64_t totalItems = 0;
  int64_t haveItems = 0;
  bool status = false;  // a design-time flag nothing reads

  int64_t ID() const { return id; }
  const std::string& Name() const { return name; }
  const std::string& CatalogName() const { return catalogName; }
  const std::string& CollectionIcon() const { return _collectionIcon; }
  void SetCollectionIcon(std::string url);

  // The icon's picture, made at the first ask; null when the record names no icon.
  OnlineSpriteResource* IconResource();

  const engine::SpritePtr& preview() const { return _preview->sprite(); }
  const engine::SpritePtr& background() const { return _background->sprite(); }
  void LoadBackgroundSprite(Callback callback, Progressor progressor = {});
  void LoadPreviewSprite(Callback callback, Progressor progressor = {});

 private:
  friend struct json::Record<CollectionData>;
  std::string _collectionIcon;
  std::unique_ptr<OnlineSpriteResource> _icon;
  std::unique_ptr<CachedSpriteLoad> _preview = std::make_unique<CachedSpriteLoad>();
  std::unique_ptr<CachedSpriteLoad> _background = std::make_unique<CachedSpriteLoad>();
};

template <>
struct json::Record<CollectionData> {
  static constexpr auto members = std::tuple{
      json::Member("id", &CollectionData::id, json::Required),
      json::Member("catalogName", &CollectionData::catalogName, json::Required),
      json::Member("name", &CollectionData::name, json::Required),
      json::Member("backgroundImage", &CollectionData::backgroundImage, json::Required),
      json::Member("previewImage", &CollectionData::previewImage, json::Required),
      json::Member("totalItems", &CollectionData::totalItems, json::Required),
      json::Member("haveItems", &CollectionData::haveItems, json::Required),
      json::Member("CollectionIcon", &CollectionData::_collectionIcon),
  };
};
