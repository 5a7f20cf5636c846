#pragma once
// The renderer drawing into an offscreen canvas with no window: headless runs, tests and
// screenshots see the pixels a window would show.
#include <memory>
#include <string>

#include "platform/engine/ui_controls.h"
#include "runtime/render/offscreen_canvas.h"
#include "runtime/render/ui_renderer.h"

namespace runtime {

class OffscreenRenderer {
 public:
  // Throws std::runtime_error when there is no drawing module, the canvas cannot be made or the
  // font cannot be opened.
  OffscreenRenderer(int width, int height, const std::string& fontPath);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  void DrawFrame() { _ui->DrawFrame(); }
  int width() const { return _canvas->pixels().width; }
  int height() const { return _canvas->pixels().height; }
  // The pixel at x, y from the top-left corner.
  engine::Color32 Pixel(int x, int y) const;
  PixelView pixels() const { return _canvas->pixels(); }
  IOffscreenCanvas& canvas() { return *_canvas; }
  UiRenderer& ui() { return *_ui; }

 private:
  std::unique_ptr<IOffscreenCanvas> _canvas;
  std::unique_ptr<UiRenderer> _ui;
};

// Writes the pixels as a PNG through a temporary file renamed into place; throws
// std::runtime_error with the reason when it cannot.
void SavePng(const PixelView& pixels, const std::string& path);

}  // namespace runtime
