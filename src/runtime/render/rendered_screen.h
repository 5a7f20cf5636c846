#pragma once
// The screen capture of a host that draws: the frame as the renderer draws it, offscreen at the
// screen's size with the window's renderer. A frame is drawn when its pixels are first asked
// for and kept for the rest of that engine frame, so a screenshot and a video frame of the same
// frame cost one drawing, and a run that never captures never draws.
#include <functional>
#include <memory>
#include <string>

#include "platform/capture.h"
#include "runtime/render/offscreen_canvas.h"

namespace runtime {

class OffscreenRenderer;

class RenderedScreen final : public capture::IScreenCapture {
 public:
  // `beforeDraw` runs before each drawing (a host placing controls that have no rects).
  explicit RenderedScreen(std::function<void()> beforeDraw = {});
  ~RenderedScreen() override;
  RenderedScreen(const RenderedScreen&) = delete;
  RenderedScreen& operator=(const RenderedScreen&) = delete;

  // The current frame drawn; null when it cannot be drawn (no drawing module, no font: logged
  // once). Valid until the next call.
  const PixelView* DrawnFrame();
  int framesDrawn() const { return _drawn; }

  int screenWidth() override;
  int screenHeight() override;
  capture::RgbImage ReadScreenPixels(int x, int y, int width, int height) override;
  std::vector<uint8_t> EncodeToJPG(const capture::RgbImage& image, int quality) override;
  std::vector<uint8_t> EncodeToPNG(const capture::RgbImage& image) override;
  capture::FileResult CaptureScreenshot(const std::string& fileName) override;

 private:
  std::function<void()> _beforeDraw;
  std::unique_ptr<OffscreenRenderer> _renderer;
  PixelView _view;
  std::string _font;
  bool _broken = false;
  int64_t _drawnFrame = -1;
  int _drawn = 0;
};

}  // namespace runtime
