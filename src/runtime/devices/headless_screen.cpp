/*
 * Holds one RGB framebuffer in memory and serves every read, encode and screenshot from it.
 * SetSize allocates the buffer and fills it with a test pattern through Paint, which callers can
 * also use to draw their own picture. Pixels are three bytes each, in rows that start at the
 * bottom of the picture, and the image encoders rely on that order.
 */
#include "runtime/devices/headless_screen.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "runtime/devices/files.h"
#include "runtime/devices/image_encoding.h"

namespace runtime {

HeadlessScreen::HeadlessScreen(int width, int height) { SetSize(width, height); }

HeadlessScreen::~HeadlessScreen() { capture::ScreenCapture::Reset(this); }

void HeadlessScreen::SetSize(int width, int height) {
  // Zero and negative sizes become 1, so the frame always has at least one pixel.
  _frame.width = std::max(1, width);
  _frame.height = std::max(1, height);
  // The buffer must have its new size before Paint runs, since Paint writes through raw pointers
  // into it.
  _frame.pixels.assign(static_cast<size_t>(_frame.width) * static_cast<size_t>(_frame.height) * 3, 0);
  const int w = _frame.width, h = _frame.height;
  Paint([w, h](int x, int y, uint8_t rgb[3]) {
    // Red climbs from 0 at the left edge to 255 at the right: at width 108, x = 53 gives 53 * 255
    // / 107 = 126. The max avoids dividing by zero when the frame is one pixel wide.
    rgb[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
    rgb[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
    // Blue alternates in squares of 8 pixels: (8, 0) sums to 1 and gets 200, while (8, 8) sums to
    // 2 and gets 40.
    rgb[2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 200 : 40);
  });
}

void HeadlessScreen::Paint(const std::function<void(int, int, uint8_t[3])>& pixel) {
  for (int y = 0; y < _frame.height; ++y)
    for (int x = 0; x < _frame.width; ++x)
      pixel(x, y,
            _frame.pixels.data() +
                (static_cast<size_t>(y) * static_cast<size_t>(_frame.width) + static_cast<size_t>(x)) * 3);
}

capture::RgbImage HeadlessScreen::ReadScreenPixels(int x, int y, int width, int height) {
  // Both corners are clamped to the frame, so the result can be smaller than asked. On a frame 108
  // wide, x = 100 with width 20 gives columns 100 to 107, an image 8 wide. An area wholly outside
  // gives no pixels.
  const int x0 = std::clamp(x, 0, _frame.width), y0 = std::clamp(y, 0, _frame.height);
  const int x1 = std::clamp(x + std::max(0, width), 0, _frame.width);
  const int y1 = std::clamp(y + std::max(0, height), 0, _frame.height);
  capture::RgbImage out;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  for (int row = y0; row < y1; ++row) {
    auto begin = _frame.pixels.begin() + (static_cast<ptrdiff_t>(row) * _frame.width + x0) * 3;
    out.pixels.insert(out.pixels.end(), begin, begin + static_cast<ptrdiff_t>(out.width) * 3);
  }
  return out;
}

std::vector<uint8_t> HeadlessScreen::EncodeToPNG(const capture::RgbImage& image) { return EncodePng(image); }

std::vector<uint8_t> HeadlessScreen::EncodeToJPG(const capture::RgbImage& image, int quality) {
  return EncodeJpeg(image, quality);
}

capture::FileResult HeadlessScreen::CaptureScreenshot(const std::string& fileName) {
  if (!IsPlainFileName(fileName)) return {{}, "not a file name: " + fileName};
  const auto path = std::filesystem::path(engine::Application::persistentDataPath()) / fileName;
  auto bytes = EncodeToPNG(_frame);
  // An empty result is the encoder's only sign of failure, so it is checked before a file is
  // written.
  if (bytes.empty()) return {{}, "PNG encoding failed"};
  if (auto error = WriteFileAtomically(path, bytes); !error.empty()) return {{}, error};
  return {path.string(), {}};
}

}  // namespace runtime
