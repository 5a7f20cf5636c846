#include "runtime/render/offscreen_renderer.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "runtime/devices/files.h"
#include "runtime/devices/image_encoding.h"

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
    _canvas = std::make_unique<SdlDrawTarget>(_renderer, fontPath);
    _ui = std::make_unique<UiRenderer>(*_canvas);
  } catch (...) {
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
    throw;
  }
}

OffscreenRenderer::~OffscreenRenderer() {
  _ui.reset();
  _canvas.reset();  // its textures belong to the renderer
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
  // The pixels as RGB with rows from the bottom, the screen capture's layout, for the encoder
  // the captures use.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) throw std::runtime_error("cannot write " + path + ": " + SDL_GetError());
  capture::RgbImage image{rgb->w, rgb->h, std::vector<uint8_t>(static_cast<size_t>(rgb->w) * rgb->h * 3)};
  const size_t rowBytes = static_cast<size_t>(rgb->w) * 3;
  for (int row = 0; row < rgb->h; ++row)
    std::memcpy(image.pixels.data() + static_cast<size_t>(rgb->h - 1 - row) * rowBytes,
                static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(row) * rgb->pitch, rowBytes);
  SDL_FreeSurface(rgb);
  const std::vector<uint8_t> png = EncodePng(image);
  if (png.empty()) throw std::runtime_error("cannot write " + path + ": the picture could not be encoded");
  const fs::path target = path;
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (auto error = WriteFileAtomically(target, png); !error.empty())
    throw std::runtime_error("cannot write " + path + ": " + error);
}

}  // namespace runtime
