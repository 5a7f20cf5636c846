#pragma once
// A drawing back-end with its pixels in memory at a fixed size, for hosts without a window:
// screenshots and video frames. The drawing module (render_module.h) makes them, so that SDL is
// loaded only when something is first drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/render/draw_target.h"

namespace runtime {

// Changes whenever these interfaces do: a module built from other sources is refused.
inline constexpr int kCanvasInterfaceVersion = 1;

// ARGB8888 pixels, one 32-bit value each (alpha in the top byte), rows from the top.
struct PixelView {
  int width = 0, height = 0, pitch = 0;
  const uint8_t* pixels = nullptr;
};

class IOffscreenCanvas : public DrawTarget {
 public:
  virtual PixelView pixels() const = 0;
};

class ICanvasFactory {
 public:
  virtual ~ICanvasFactory() = default;
  // Null with `error` set when the canvas cannot be made or the font cannot be opened.
  virtual std::unique_ptr<IOffscreenCanvas> MakeCanvas(int width, int height, const std::string& fontPath, DrawLog log,
                                                       std::string& error) = 0;
};

}  // namespace runtime
