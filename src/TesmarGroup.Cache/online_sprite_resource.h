#pragma once
// A picture by URL: requested from its cached file when there is one, decoded into a texture,
// shown as a sprite over the whole texture, and cached once it decoded.
#include "TesmarGroup.Cache/online_resource.h"
#include "platform/engine/ui_controls.h"

class OnlineSpriteResource : public OnlineResource<engine::SpritePtr> {
 public:
  using OnlineResource::OnlineResource;

 protected:
  engine::WebRequest GetWebRequest(const std::string& url) override;
  engine::SpritePtr GetResourceFromRequest(const engine::WebRequest& request) override;
  void CacheResource(std::span<const uint8_t> data, const std::string& url) override;
};
