#pragma once
// GPU copies of what the renderer draws: the application's textures (uploaded again after
// Apply), picture files, and rendered text. A texture's copy goes when its owner does; a
// text's when a frame did not draw it.
#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/ui_controls.h"

namespace runtime {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  SDL_Texture* Of(const engine::TexturePtr& texture);
  // Null when the file cannot be read (said once in the log).
  SDL_Texture* OfFile(const std::string& path);
  // `make` renders the surface on a miss; the cache frees it.
  SDL_Texture* OfText(const std::string& key, const std::function<SDL_Surface*()>& make);
  // Frees the copies of textures that are gone and of texts this frame did not draw.
  void EndFrame();

  size_t textureCount() const { return _textures.size(); }
  size_t textCount() const { return _texts.size(); }

 private:
  struct Uploaded {
    std::weak_ptr<engine::Texture2D> owner;
    SDL_Texture* texture = nullptr;
    int applyCount = -1;
  };
  struct Drawn {
    SDL_Texture* texture = nullptr;
    bool used = false;
  };
  SDL_Texture* Upload(const engine::Texture2D& texture, SDL_Texture* reuse);

  SDL_Renderer* _renderer;
  std::map<const engine::Texture2D*, Uploaded> _textures;
  std::map<std::string, SDL_Texture*> _files;
  std::set<std::string> _unreadable;
  std::map<std::string, Drawn> _texts;
};

}  // namespace runtime
