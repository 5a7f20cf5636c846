#pragma once
// GPU copies of what the renderer draws: pictures from pixels (uploaded again when their version
// changes), picture files, and rendered text. A picture's copy goes when the renderer releases
// its id; a text's when a frame did not draw it.
#include <SDL.h>

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>

#include "runtime/render/draw_target.h"

namespace runtime {

class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, DrawLog log) : _renderer(renderer), _log(std::move(log)) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null when the picture has no pixels.
  SDL_Texture* Of(const draw::Picture& picture);
  // Null when the file cannot be read (said once in the log).
  SDL_Texture* OfFile(const std::string& path);
  // `make` renders the surface on a miss; the cache frees it.
  SDL_Texture* OfText(const std::string& key, const std::function<SDL_Surface*()>& make);
  void Release(std::span<const uint64_t> ids);
  // Frees the copies of texts this frame did not draw.
  void EndFrame();

  size_t textureCount() const { return _textures.size(); }
  size_t textCount() const { return _texts.size(); }

 private:
  struct Uploaded {
    SDL_Texture* texture = nullptr;
    int version = -1;
  };
  struct Drawn {
    SDL_Texture* texture = nullptr;
    bool used = false;
  };
  SDL_Texture* Upload(const draw::Picture& picture, SDL_Texture* reuse);

  SDL_Renderer* _renderer;
  DrawLog _log;
  std::map<uint64_t, Uploaded> _textures;
  std::map<std::string, SDL_Texture*> _files;
  std::set<std::string> _unreadable;
  std::map<std::string, Drawn> _texts;
};

}  // namespace runtime
