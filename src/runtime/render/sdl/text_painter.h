#pragma once
// Draws label text with SDL_ttf: rich-text runs wrapped at word breaks inside a rectangle and
// placed there by the label's alignment.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

#include "platform/engine/ui_controls.h"
#include "runtime/render/sdl/texture_cache.h"

namespace runtime {

struct TextStyle {
  engine::Color color;
  float pixelSize = 36;  // of the label's base size on the screen
  float unitScale = 1;   // screen pixels per label unit, for <size=N>
  engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;
};

class TextPainter {
 public:
  // Throws std::runtime_error when the font cannot be opened.
  TextPainter(SDL_Renderer* renderer, TextureCache& cache, std::string fontPath);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  void Draw(const std::string& text, const TextStyle& style, SDL_FRect box, float alpha);

 private:
  TTF_Font* Font(int pixelSize, int ttfStyle);

  SDL_Renderer* _renderer;
  TextureCache& _cache;
  std::string _fontPath;
  std::map<std::pair<int, int>, TTF_Font*> _fonts;
};

}  // namespace runtime
