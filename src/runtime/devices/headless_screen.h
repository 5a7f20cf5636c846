#pragma once
// The headless screen: a framebuffer of a chosen size that hosts and tests can paint
// (a colour test pattern by default), read back as the drawn frame, and encoded as
// PNG (libpng) or JPEG (libjpeg).
#include <functional>

#include "platform/capture.h"

namespace runtime {

class HeadlessScreen final : public capture::IScreenCapture {
 public:
  explicit HeadlessScreen(int width = 108, int height = 192);
  ~HeadlessScreen() override;

  // Resizes and repaints with the test pattern.
  void SetSize(int width, int height);
  // `pixel(x, y)` gives each pixel's RGB (origin at the bottom left).
  void Paint(const std::function<void(int x, int y, uint8_t rgb[3])>& pixel);
  const capture::RgbImage& frame() const { return _frame; }

  int screenWidth() override { return _frame.width; }
  int screenHeight() override { return _frame.height; }
  capture::RgbImage ReadScreenPixels(int x, int y, int width, int height) override;
  std::vector<uint8_t> EncodeToJPG(const capture::RgbImage& image, int quality) override;
  std::vector<uint8_t> EncodeToPNG(const capture::RgbImage& image) override;
  capture::FileResult CaptureScreenshot(const std::string& fileName) override;

 private:
  capture::RgbImage _frame;
};

}  // namespace runtime
