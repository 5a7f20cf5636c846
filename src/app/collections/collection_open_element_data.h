#pragma once
// One subject of a collection (or of the favourites), as the server sends it; keys match in any
// letter case. Read-only to the application except the favourite mark, which follows a
// confirmed toggle.
#include <cstdint>
#include <memory>
#include <string>

#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "platform/json.h"

class CollectionOpenElementData {
 public:
  int64_t id() const { return _id; }
  int64_t Sets_ID() const { return _setsId; }
  const std::string& Code() const { return _code; }
  const std::string& description() const { return _description; }
  const std::string& price() const { return _price; }
  const std::string& rating() const { return _rating; }
  bool buyed() const { return _buyed; }
  bool favorite() const { return _favorite; }
  const std::string& Photo() const { return _photo; }

  // The server confirmed a favourite change.
  void SetFavorite(bool value) { _favorite = value; }

  // The subject's picture, made at the first ask; null when the record names no picture.
  OnlineSpriteResource* SpriteResourcePreview();

 private:
  friend struct json::Record<CollectionOpenElementData>;
  int64_t _id = 0;
  int64_t _setsId = 0;
  std::string _code;
  std::string _description;
  std::string _price;
  std::string _rating;
  bool _buyed = false;
  bool _favorite = false;
  std::string _photo;
  std::unique_ptr<OnlineSpriteResource> _preview;
};

template <>
struct json::Record<CollectionOpenElementData> {
  using T = CollectionOpenElementData;
  static constexpr auto members = std::tuple{
      json::Member("id", &T::_id),       json::Member("Sets_ID", &T::_setsId),
      json::Member("Code", &T::_code),   json::Member("description", &T::_description),
      json::Member("price", &T::_price), json::Member("rating", &T::_rating),
      json::Member("buyed", &T::_buyed), json::Member("favorite", &T::_favorite),
      json::Member("Photo", &T::_photo),
  };
};
