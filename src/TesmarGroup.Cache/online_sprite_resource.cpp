/*
 * Supplies the picture-specific steps of OnlineResource: where to request from, how to turn the
 * answer into a sprite, and how to keep its bytes.
 */
#include "TesmarGroup.Cache/online_sprite_resource.h"

#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Utility/extension_methods.h"

engine::WebRequest OnlineSpriteResource::GetWebRequest(const std::string& url) {
  return engine::WebRequest::GetTexture(CustomCache::TryGetUrlToCache(url));
}

engine::SpritePtr OnlineSpriteResource::GetResourceFromRequest(const engine::WebRequest& request) {
  const auto* handler = request.downloadHandler();
  if (!handler || !handler->texture()) return nullptr;
  return NamedSprite(handler->texture(), PictureName(Url()));
}

std::string OnlineSpriteResource::PictureName(const std::string& url) {
  // Query and fragment go first, since they may contain "/" themselves: "a/1.png?next=b/c" gives
  // "1.png". Without either, the whole string is kept.
  const std::string path = url.substr(0, url.find_first_of("?#"));
  return path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
}

engine::SpritePtr OnlineSpriteResource::NamedSprite(const engine::TexturePtr& texture, std::string name) {
  // The sprite is copied so that naming it leaves the object returned by ToSprite unchanged.
  auto sprite = std::make_shared<engine::Sprite>(*ExtensionMethods::ToSprite(texture));
  sprite->name = std::move(name);
  return sprite;
}

void OnlineSpriteResource::CacheResource(std::span<const uint8_t> data, const std::string& url) {
  // Everything is saved under version 0, so a picture that was itself read from the cache is not
  // written again.
  CustomCache::SaveInCache(data, url, 0);
}
