#pragma once
// One game of the server's catalogue ("/api/games"). Its code is the addressable key of the
// game's template and of its download, part of its best-score key and of its analytics names.
#include <functional>
#include <memory>
#include <string>

#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "platform/engine/task.h"
#include "platform/json.h"

namespace TesmarGroup::GameModule {

class DataGame {
 public:
  int ID() const { return id; }
  const std::string& Code() const { return code; }
  const std::string& GameName() const { return gameName; }
  const std::string& Description() const { return description; }
  const std::string& DescriptionLock() const { return descriptionLock; }
  bool Status() const { return status; }
  int Record() const { return record; }

  // The preview and the locked picture, made from the list's addresses on first use.
  OnlineSpriteResource& SpriteResourcePreview();
  OnlineSpriteResource& SpriteResourceLock();

  // Downloads the game's content: `progressor` gets fractions 0..1, `callback` is called once at
  // the end with whether the download succeeded.
  void LoadAddressableBundle(std::function<void(bool)> callback, std::function<void(float)> progressor) const;
  // True when nothing is left to download for the game.
  engine::Task<bool> AddressablesCheckCache() const;

  int id = 0;
  std::string code, gameName, description, descriptionLock;
  std::string bundleAndroid, manifestAndroid, bundleIos, manifestIos;
  bool status = false;
  int record = 0;
  std::string photo, photoLock;

 private:
  std::shared_ptr<OnlineSpriteResource> _preview, _lock;
};

constexpr auto JsonMembers(json::For<DataGame>) {
  using D = DataGame;
  return std::tuple{json::Member("id", &D::id),
                    json::Member("code", &D::code),
                    json::Member("gameName", &D::gameName),
                    json::Member("description", &D::description),
                    json::Member("descriptionLock", &D::descriptionLock),
                    json::Member("bundleAndroid", &D::bundleAndroid),
                    json::Member("manifestAndroid", &D::manifestAndroid),
                    json::Member("bundleIos", &D::bundleIos),
                    json::Member("manifestIos", &D::manifestIos),
                    json::Member("status", &D::status),
                    json::Member("record", &D::record),
                    json::Member("photo", &D::photo),
                    json::Member("photoLock", &D::photoLock)};
}

}  // namespace TesmarGroup::GameModule
