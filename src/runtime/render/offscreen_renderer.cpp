#include "runtime/render/offscreen_renderer.h"

#include <SDL_image.h>

#include <filesystem>
#include <stdexcept>

namespace runtime {

OffscreenRenderer::OffscreenRenderer(int width, int height, const std::string& fontPath) {
  if (width <= 0 || height <= 0) throw std::runtime_error("the offscreen surface needs a positive size");
  _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!_surface) throw std::runtime_error(std::string("cannot make the offscreen surface: ") + SDL_GetError());
  _renderer = SDL_CreateSoftwareRenderer(_surface);
  if (!_renderer) {
    SDL_FreeSurface(_surface);
    throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
  }
  try {
    _ui = std::make_unique<UiRenderer>(_renderer, fontPath);
  } catch (...) {
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
    throw;
  }
}

OffscreenRenderer::~OffscreenRenderer() {
  _ui.reset();  // its textures belong to the renderer
  SDL_DestroyRenderer(_renderer);
  SDL_FreeSurface(_surface);
}

engine::Color32 OffscreenRenderer::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return {0, 0, 0, 0};
  const auto* row = static_cast<const uint8_t*>(_surface->pixels) + static_cast<size_t>(y) * _surface->pitch;
  const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
  engine::Color32 c;
  SDL_GetRGBA(value, _surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

void SavePng(SDL_Surface* surface, const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target = path;
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temporary = target.string() + ".tmp";
  if (IMG_SavePNG(surface, temporary.c_str()) != 0) {
    fs::remove(temporary, ec);
    throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw std::runtime_error("cannot write " + path + ": " + ec.message());
  }
}

}  // namespace runtime
