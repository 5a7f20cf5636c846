#pragma once
// The drawing back-end on an SDL renderer (a window's or a software surface's), with its copies
// of pictures and texts.
#include <SDL.h>

#include <string>

#include "runtime/render/draw_target.h"
#include "runtime/render/sdl/text_painter.h"
#include "runtime/render/sdl/texture_cache.h"

namespace runtime {

class SdlDrawTarget final : public DrawTarget {
 public:
  // Throws std::runtime_error when the font cannot be opened.
  SdlDrawTarget(SDL_Renderer* renderer, std::string fontPath, DrawLog log);

  void Clear(draw::Rgba color) override;
  void SetClip(const draw::PixelRect& clip) override;
  void ClearClip() override;
  void FillRect(draw::Box box, draw::Rgba color) override;
  void DrawText(const std::string& text, const draw::TextStyle& style, draw::Box box, float alpha) override;
  bool DrawPicture(const draw::Picture& picture, const draw::PixelRect* source, draw::Box destination, draw::Rgba tint,
                   draw::Flip flip) override;
  bool PictureSize(const draw::Picture& picture, int& width, int& height) override;
  void EndFrame(std::span<const uint64_t> gone) override;
  size_t pictureCount() const override { return _textures.textureCount(); }

  SDL_Renderer* sdl() const { return _renderer; }

 private:
  SDL_Texture* TextureOf(const draw::Picture& picture);

  SDL_Renderer* _renderer;
  TextureCache _textures;
  TextPainter _text;
};

}  // namespace runtime
