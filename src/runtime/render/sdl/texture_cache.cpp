/*
 * Keeps SDL textures for pictures, picture files and rendered texts in separate maps with
 * different lifetimes. Pictures are uploaded again when their version changes and live until
 * Release names their id, files live as long as the cache, and texts last only while each frame
 * draws them again. EndFrame has to follow each frame's drawing, because it acts on the marks
 * OfText sets and then clears them. Returned textures stay owned by the cache, which must be
 * destroyed before its renderer.
 */
#include "runtime/render/sdl/texture_cache.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/web/image_decoder.h"

namespace runtime {

TextureCache::~TextureCache() {
  for (auto& [_, u] : _textures)
    if (u.texture) SDL_DestroyTexture(u.texture);
  // No null check is needed: a file that failed to load is recorded in `_unreadable` and never
  // enters this map.
  for (auto& [_, t] : _files) SDL_DestroyTexture(t);
  for (auto& [_, d] : _texts) SDL_DestroyTexture(d.texture);
}

SDL_Texture* TextureCache::Upload(const draw::Picture& picture, SDL_Texture* reuse) {
  const int w = picture.width, h = picture.height;
  // A picture without pixels keeps the copy it already has; on a first upload that is null.
  if (w <= 0 || h <= 0 || !picture.pixels) return reuse;
  if (!reuse) {
    reuse = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!reuse) {
      if (_log.error) _log.error(std::string("Cannot make a texture: ") + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(reuse, SDL_BLENDMODE_BLEND);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(reuse, nullptr, &pixels, &pitch) != 0) return reuse;
  // The picture's rows go from the bottom up; the screen's from the top down.
  const auto* source = static_cast<const uint8_t*>(picture.pixels);
  // The source rows are packed at four bytes a pixel while the texture's pitch may be wider, so
  // rows are copied one by one.
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                source + static_cast<size_t>(h - 1 - y) * rowBytes, rowBytes);
  SDL_UnlockTexture(reuse);
  return reuse;
}

SDL_Texture* TextureCache::Of(const draw::Picture& picture) {
  if (picture.id == 0) return nullptr;
  auto& u = _textures[picture.id];
  // A missing texture is tried again on each call, even when the version has not changed.
  if (!u.texture || u.version != picture.version) {
    u.texture = Upload(picture, u.texture);
    u.version = picture.version;
  }
  return u.texture;
}

void TextureCache::Release(std::span<const uint64_t> ids) {
  // Ids that were never drawn have no entry and are passed over.
  for (const uint64_t id : ids)
    if (auto it = _textures.find(id); it != _textures.end()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      _textures.erase(it);
    }
}

SDL_Texture* TextureCache::OfFile(const std::string& path) {
  if (auto it = _files.find(path); it != _files.end()) return it->second;
  // A failed path is not read again for the life of the cache, even if the file appears later;
  // this also keeps the warning to one.
  if (_unreadable.count(path)) return nullptr;
  // Decoded as downloaded pictures are: PNG and JPEG, what content holds.
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error = in ? "" : "cannot read the file";
  auto picture = error.empty() ? web::DecodePicture(bytes, error) : std::nullopt;
  SDL_Texture* t = nullptr;
  if (picture) {
    // The decoded rows are uploaded in the order they come, without the flip that Upload makes.
    t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture->width, picture->height);
    if (!t || SDL_UpdateTexture(t, nullptr, picture->rgba.data(), picture->width * 4) != 0)
      error = std::string("cannot make a texture: ") + SDL_GetError();
  }
  if (!error.empty()) {
    if (t) SDL_DestroyTexture(t);
    if (_log.warning) _log.warning("Cannot read the picture " + path + ": " + error);
    _unreadable.insert(path);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  _files.emplace(path, t);
  return t;
}

SDL_Texture* TextureCache::OfText(const std::string& key, const std::function<SDL_Surface*()>& make) {
  auto& d = _texts[key];
  // Marked on hits as well as misses, since EndFrame removes the entries without a mark.
  d.used = true;
  if (!d.texture) {
    SDL_Surface* surface = make();
    if (!surface) return nullptr;
    d.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    // The texture has its own copy of the pixels, so the surface can go at once.
    SDL_FreeSurface(surface);
    if (d.texture) SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
  }
  return d.texture;
}

void TextureCache::EndFrame() {
  for (auto it = _texts.begin(); it != _texts.end();) {
    // A text drawn only in frame 1 loses its mark at the end of that frame and is destroyed at the
    // end of frame 2.
    if (!it->second.used) {
      SDL_DestroyTexture(it->second.texture);
      it = _texts.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace runtime
