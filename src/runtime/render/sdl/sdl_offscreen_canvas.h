#pragma once
// The offscreen canvas on an SDL software surface: what a window's renderer would draw, in memory.
#include <SDL.h>

#include <memory>
#include <string>

#include "runtime/render/offscreen_canvas.h"
#include "runtime/render/sdl/sdl_draw_target.h"

namespace runtime {

class SdlOffscreenCanvas final : public IOffscreenCanvas {
 public:
  // Null with `error` set when SDL cannot make the surface or the font cannot be opened.
  static std::unique_ptr<SdlOffscreenCanvas> Make(int width, int height, const std::string& fontPath, DrawLog log,
                                                  std::string& error);
  ~SdlOffscreenCanvas() override;
  SdlOffscreenCanvas(const SdlOffscreenCanvas&) = delete;
  SdlOffscreenCanvas& operator=(const SdlOffscreenCanvas&) = delete;

  PixelView pixels() const override;
  void Clear(draw::Rgba color) override { _target->Clear(color); }
  void SetClip(const draw::PixelRect& clip) override { _target->SetClip(clip); }
  void ClearClip() override { _target->ClearClip(); }
  void FillRect(draw::Box box, draw::Rgba color) override { _target->FillRect(box, color); }
  void DrawText(const std::string& text, const draw::TextStyle& style, draw::Box box, float alpha) override {
    _target->DrawText(text, style, box, alpha);
  }
  bool DrawPicture(const draw::Picture& picture, const draw::PixelRect* source, draw::Box destination, draw::Rgba tint,
                   draw::Flip flip) override {
    return _target->DrawPicture(picture, source, destination, tint, flip);
  }
  bool PictureSize(const draw::Picture& picture, int& width, int& height) override {
    return _target->PictureSize(picture, width, height);
  }
  void EndFrame(std::span<const uint64_t> gone) override { _target->EndFrame(gone); }
  size_t pictureCount() const override { return _target->pictureCount(); }

 private:
  SdlOffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer) : _surface(surface), _renderer(renderer) {}
  SDL_Surface* _surface;
  SDL_Renderer* _renderer;
  std::unique_ptr<SdlDrawTarget> _target;
};

// Offscreen canvases for programs that link the SDL back-end in.
ICanvasFactory& LinkedCanvasFactory();

}  // namespace runtime
