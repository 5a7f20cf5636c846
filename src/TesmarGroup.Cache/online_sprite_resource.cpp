#include "TesmarGroup.Cache/online_sprite_resource.h"

#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Utility/extension_methods.h"

engine::WebRequest OnlineSpriteResource::GetWebRequest(const std::string& url) {
  return engine::WebRequest::GetTexture(CustomCache::TryGetUrlToCache(url));
}

engine::SpritePtr OnlineSpriteResource::GetResourceFromRequest(const engine::WebRequest& request) {
  const auto* handler = request.downloadHandler();
  if (!handler || !handler->texture()) return nullptr;
  return ExtensionMethods::ToSprite(handler->texture());
}

void OnlineSpriteResource::CacheResource(std::span<const uint8_t> data, const std::string& url) {
  CustomCache::SaveInCache(data, url, 0);
}
