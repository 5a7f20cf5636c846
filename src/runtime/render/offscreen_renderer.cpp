/*
 * Joins a canvas from the drawing module to a UiRenderer that draws into it, and reads the result
 * back as single pixels or a PNG file. The constructor either has both or throws, so the other
 * methods use them unchecked. Pixel and SavePng both read through ValueAt and split the same
 * packed colour.
 */
#include "runtime/render/offscreen_renderer.h"

#include <filesystem>
#include <stdexcept>

#include "platform/engine/debug.h"
#include "runtime/devices/files.h"
#include "runtime/devices/image_encoding.h"
#include "runtime/render/render_module.h"

namespace runtime {

namespace {

// The pitch is in bytes and may exceed width * 4, so the row is found on the byte pointer and only
// x counts whole pixels.
uint32_t ValueAt(const PixelView& view, int x, int y) {
  return reinterpret_cast<const uint32_t*>(view.pixels + static_cast<size_t>(y) * view.pitch)[x];
}

}  // namespace

OffscreenRenderer::OffscreenRenderer(int width, int height, const std::string& fontPath) {
  if (width <= 0 || height <= 0) throw std::runtime_error("the offscreen surface needs a positive size");
  std::string error;
  ICanvasFactory* factory = CanvasFactory(&error);
  if (!factory) throw std::runtime_error(error);
  DrawLog log{[](const std::string& text) { engine::Debug::LogWarning(text); },
              [](const std::string& text) { engine::Debug::LogError(text); }};
  _canvas = factory->MakeCanvas(width, height, fontPath, std::move(log), error);
  if (!_canvas) throw std::runtime_error(error);
  // The renderer draws into the canvas it is given here. _canvas is declared before _ui and so is
  // destroyed after it.
  _ui = std::make_unique<UiRenderer>(*_canvas);
}

OffscreenRenderer::~OffscreenRenderer() = default;

engine::Color32 OffscreenRenderer::Pixel(int x, int y) const {
  const PixelView view = _canvas->pixels();
  // Coordinates outside the canvas give transparent black, not an error.
  if (x < 0 || y < 0 || x >= view.width || y >= view.height) return {0, 0, 0, 0};
  const uint32_t v = ValueAt(view, x, y);
  // For example, 0xFF102030 gives red 0x10, green 0x20, blue 0x30 and alpha 0xFF.
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
          static_cast<uint8_t>(v >> 24)};
}

void SavePng(const PixelView& pixels, const std::string& path) {
  namespace fs = std::filesystem;
  // The pixels as RGB with rows from the bottom, the screen capture's layout, for the encoder
  // the captures use.
  capture::RgbImage image{pixels.width, pixels.height,
                          std::vector<uint8_t>(static_cast<size_t>(pixels.width) * pixels.height * 3)};
  for (int row = 0; row < pixels.height; ++row) {
    // Turns the rows over: in a picture three rows high, row 0 is written to row 2. Alpha is
    // dropped.
    uint8_t* out = image.pixels.data() + static_cast<size_t>(pixels.height - 1 - row) * pixels.width * 3;
    for (int x = 0; x < pixels.width; ++x, out += 3) {
      const uint32_t v = ValueAt(pixels, x, row);
      out[0] = static_cast<uint8_t>(v >> 16);
      out[1] = static_cast<uint8_t>(v >> 8);
      out[2] = static_cast<uint8_t>(v);
    }
  }
  const std::vector<uint8_t> png = EncodePng(image);
  if (png.empty()) throw std::runtime_error("cannot write " + path + ": the picture could not be encoded");
  const fs::path target = path;
  std::error_code ec;
  // A failure to make the folder is not reported here; the write that follows then fails and gives
  // the reason.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (auto error = WriteFileAtomically(target, png); !error.empty())
    throw std::runtime_error("cannot write " + path + ": " + error);
}

}  // namespace runtime
