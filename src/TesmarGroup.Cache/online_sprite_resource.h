#pragma once
// A picture by URL: requested from its cached file when there is one, decoded into a texture,
// shown as a sprite over the whole texture, and cached once it decoded. The sprite is named after
// the picture's file name in the URL, wherever the bytes came from, so a screen dump tells
// pictures apart.
#include "TesmarGroup.Cache/online_resource.h"
#include "platform/engine/ui_controls.h"

class OnlineSpriteResource : public OnlineResource<engine::SpritePtr> {
 public:
  using OnlineResource::OnlineResource;

  // The last path segment of `url`, without query or fragment: "1-preview.png".
  static std::string PictureName(const std::string& url);
  // A sprite over the whole texture, named `name`.
  static engine::SpritePtr NamedSprite(const engine::TexturePtr& texture, std::string name);

 protected:
  engine::WebRequest GetWebRequest(const std::string& url) override;
  engine::SpritePtr GetResourceFromRequest(const engine::WebRequest& request) override;
  void CacheResource(std::span<const uint8_t> data, const std::string& url) override;
};
