#pragma once
// Draws what the user sees into an SDL renderer (a window's or an offscreen surface's): the
// world's sprites through the main camera, then every UI tree at the rects the layout computes,
// canvases in their sorting order (popups last, over their overlay).
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/engine/game_object.h"
#include "runtime/render/text_painter.h"
#include "runtime/render/texture_cache.h"

namespace runtime {

class UiRenderer {
 public:
  // Throws std::runtime_error when the font cannot be opened.
  UiRenderer(SDL_Renderer* renderer, std::string fontPath);

  // Lays out this frame's changes and draws a whole frame (not presented).
  void DrawFrame();

  TextureCache& textures() { return _textures; }
  SDL_Renderer* sdl() const { return _renderer; }

 private:
  struct Clip {
    bool on = false;
    SDL_Rect rect{};
  };
  void DrawWorld();
  void DrawNode(const engine::GameObject& go, float alpha, Clip clip);
  void SetClip(const Clip& clip);
  void Fill(SDL_FRect r, engine::Color c, float alpha);
  void Frame(SDL_FRect r, engine::Color c, float alpha, float thickness);
  void DrawSprite(const engine::SpritePtr& sprite, SDL_FRect dst, engine::Color c, float alpha, float fill);
  void DrawLabel(const engine::GameObject& go, SDL_FRect r, float alpha);

  SDL_Renderer* _renderer;
  TextureCache _textures;
  TextPainter _text;
};

}  // namespace runtime
