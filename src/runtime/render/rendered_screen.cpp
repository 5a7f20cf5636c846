/*
 * Turns the engine's current frame into pixels in memory and hands them out as RGB images, encoded
 * JPEG or PNG bytes, or a PNG file. Pixel reads go through DrawnFrame, which builds the renderer
 * on first use, rebuilds it when the screen size changes and otherwise draws once per engine frame
 * number. CaptureScreenshot chains a full-screen read, the encoding and the file write. A failure
 * to build the renderer is remembered, and reads after it yield an empty image.
 */
#include "runtime/render/rendered_screen.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/time.h"
#include "runtime/devices/files.h"
#include "runtime/devices/image_encoding.h"
#include "runtime/render/font_locator.h"
#include "runtime/render/offscreen_renderer.h"

namespace runtime {

RenderedScreen::RenderedScreen(std::function<void()> beforeDraw) : _beforeDraw(std::move(beforeDraw)) {}

RenderedScreen::~RenderedScreen() { capture::ScreenCapture::Reset(this); }

int RenderedScreen::screenWidth() { return engine::Screen::width(); }
int RenderedScreen::screenHeight() { return engine::Screen::height(); }

const PixelView* RenderedScreen::DrawnFrame() {
  // Nothing clears this flag, so after one failed setup the font search and the error log are not
  // repeated on each frame.
  if (_broken) return nullptr;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const int64_t frame = engine::Time::frameCount();
  try {
    if (!_renderer || _renderer->width() != w || _renderer->height() != h) {
      if (_font.empty()) _font = FindCyrillicFont();
      _renderer = std::make_unique<OffscreenRenderer>(w, h, _font);
      // A new renderer has drawn nothing yet. Forgetting the frame number forces a drawing even
      // when the size changed within an engine frame that was already drawn.
      _drawnFrame = -1;
    }
  } catch (const std::exception& e) {
    _broken = true;
    engine::Debug::LogError(std::string("The screen cannot be drawn for captures: ") + e.what());
    return nullptr;
  }
  if (_drawnFrame != frame) {
    if (_beforeDraw) _beforeDraw();
    _renderer->DrawFrame();
    _drawnFrame = frame;
    ++_drawn;
  }
  // Taken again on each call because the renderer, and its pixels with it, may have been replaced
  // above.
  _view = _renderer->pixels();
  return &_view;
}

capture::RgbImage RenderedScreen::ReadScreenPixels(int x, int y, int width, int height) {
  capture::RgbImage out;
  const PixelView* surface = DrawnFrame();
  if (!surface) return out;
  const int sw = surface->width, sh = surface->height;
  const int x0 = std::clamp(x, 0, sw), y0 = std::clamp(y, 0, sh);
  // The rectangle is cut to the screen, not padded: on a screen 100 wide, x = -10 and width = 30
  // give x0 = 0 and x1 = 20, so the image is 20 wide.
  const int x1 = std::clamp(x + std::max(0, width), 0, sw), y1 = std::clamp(y + std::max(0, height), 0, sh);
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  // Our rows run from the bottom, the surface's from the top.
  for (int row = y0; row < y1; ++row) {
    const auto* src = surface->pixels + static_cast<size_t>(sh - 1 - row) * surface->pitch;
    uint8_t* dst = out.pixels.data() + static_cast<size_t>(row - y0) * static_cast<size_t>(out.width) * 3;
    for (int col = x0; col < x1; ++col, dst += 3) {
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest 8; the top byte is
      // dropped. 0xFF204060 becomes 0x20, 0x40, 0x60.
      const uint32_t value = reinterpret_cast<const uint32_t*>(src)[col];
      dst[0] = static_cast<uint8_t>(value >> 16);
      dst[1] = static_cast<uint8_t>(value >> 8);
      dst[2] = static_cast<uint8_t>(value);
    }
  }
  return out;
}

std::vector<uint8_t> RenderedScreen::EncodeToJPG(const capture::RgbImage& image, int quality) {
  return EncodeJpeg(image, quality);
}

std::vector<uint8_t> RenderedScreen::EncodeToPNG(const capture::RgbImage& image) { return EncodePng(image); }

capture::FileResult RenderedScreen::CaptureScreenshot(const std::string& fileName) {
  // Checked before anything is drawn, so a rejected name costs no frame.
  if (!IsPlainFileName(fileName)) return {{}, "not a file name: " + fileName};
  auto bytes = EncodePng(ReadScreenPixels(0, 0, screenWidth(), screenHeight()));
  if (bytes.empty()) return {{}, "the screen could not be drawn"};
  const auto path = std::filesystem::path(engine::Application::persistentDataPath()) / fileName;
  if (auto error = WriteFileAtomically(path, bytes); !error.empty()) return {{}, error};
  return {path.string(), {}};
}

}  // namespace runtime
