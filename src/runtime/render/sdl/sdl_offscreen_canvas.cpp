/*
 * Builds a canvas in memory from an SDL surface, a software renderer that draws into it and a draw
 * target on that renderer. Make acquires them in that order and the destructor releases them in
 * reverse. Callers read the result straight from the surface through pixels().
 */
#include "runtime/render/sdl/sdl_offscreen_canvas.h"

#include <exception>

namespace runtime {

namespace {

class LinkedFactory final : public ICanvasFactory {
 public:
  std::unique_ptr<IOffscreenCanvas> MakeCanvas(int width, int height, const std::string& fontPath, DrawLog log,
                                               std::string& error) override {
    return SdlOffscreenCanvas::Make(width, height, fontPath, std::move(log), error);
  }
};

}  // namespace

std::unique_ptr<SdlOffscreenCanvas> SdlOffscreenCanvas::Make(int width, int height, const std::string& fontPath,
                                                             DrawLog log, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the offscreen surface needs a positive size";
    return nullptr;
  }
  // RenderedScreen::ReadScreenPixels unpacks this layout by bit shifts, so another format here
  // needs a change there too.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    error = std::string("cannot make the offscreen surface: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    error = std::string("cannot make the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return nullptr;
  }
  // From here the canvas owns the surface and the renderer, so the failure return below frees
  // both. The constructor is private, which rules out make_unique.
  std::unique_ptr<SdlOffscreenCanvas> canvas(new SdlOffscreenCanvas(surface, renderer));
  try {
    canvas->_target = std::make_unique<SdlDrawTarget>(renderer, fontPath, std::move(log));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return canvas;
}

SdlOffscreenCanvas::~SdlOffscreenCanvas() {
  _target.reset();  // its textures belong to the renderer
  SDL_DestroyRenderer(_renderer);
  SDL_FreeSurface(_surface);
}

PixelView SdlOffscreenCanvas::pixels() const {
  // The view borrows the surface's memory and ends with the canvas. The pitch is in bytes and may
  // exceed four times the width.
  return {_surface->w, _surface->h, _surface->pitch, static_cast<const uint8_t*>(_surface->pixels)};
}

ICanvasFactory& LinkedCanvasFactory() {
  static LinkedFactory factory;
  return factory;
}

}  // namespace runtime
