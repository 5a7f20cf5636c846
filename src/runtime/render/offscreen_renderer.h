#pragma once
// The renderer drawing into a software surface with no window: headless runs, tests and
// screenshots see the pixels a window would show.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/engine/ui_controls.h"
#include "runtime/render/sdl_draw_target.h"
#include "runtime/render/ui_renderer.h"

namespace runtime {

class OffscreenRenderer {
 public:
  // Throws std::runtime_error when SDL cannot make the surface or the font cannot be opened.
  OffscreenRenderer(int width, int height, const std::string& fontPath);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  void DrawFrame() { _ui->DrawFrame(); }
  int width() const { return _surface->w; }
  int height() const { return _surface->h; }
  // The pixel at x, y from the top-left corner.
  engine::Color32 Pixel(int x, int y) const;
  SDL_Surface* surface() const { return _surface; }
  UiRenderer& ui() { return *_ui; }

 private:
  SDL_Surface* _surface = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unique_ptr<SdlDrawTarget> _canvas;
  std::unique_ptr<UiRenderer> _ui;
};

// Writes the surface as a PNG through a temporary file renamed into place; throws
// std::runtime_error with the reason when it cannot.
void SavePng(SDL_Surface* surface, const std::string& path);

}  // namespace runtime
