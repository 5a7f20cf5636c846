#pragma once
// What the UI renderer draws into: a back-end that keeps the GPU (or software) copies of the
// pictures it is given. Only plain values cross, so a back-end can live in a module of its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace runtime {

namespace draw {

// Rectangles on the screen, rows from the top.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

enum class Flip : uint8_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// A picture by its pixels or by its file. A back-end keeps one copy per id and uploads the pixels
// again when the version changes; an id stays until the renderer says it is gone.
struct Picture {
  uint64_t id = 0;  // 0: no pixels
  int version = 0;
  int width = 0, height = 0;
  const void* pixels = nullptr;  // width * height RGBA bytes, rows from the bottom
  std::string path;              // a PNG or JPEG file, when there are no pixels
};

struct TextStyle {
  float r = 0, g = 0, b = 0, a = 1;
  float pixelSize = 36;  // of the label's base size on the screen
  float unitScale = 1;   // screen pixels per label unit, for <size=N>
  int alignment = 0;     // 0..8: row * 3 + column, from the upper left
  bool richText = true;
  bool wrap = true;
};

}  // namespace draw

// Where a back-end says what it could not draw.
struct DrawLog {
  std::function<void(const std::string&)> warning, error;
};

class DrawTarget {
 public:
  virtual ~DrawTarget() = default;

  // Fills everything, clip or not, with an opaque colour.
  virtual void Clear(draw::Rgba color) = 0;
  virtual void SetClip(const draw::PixelRect& clip) = 0;
  virtual void ClearClip() = 0;
  // Opaque colours replace the pixels, others blend.
  virtual void FillRect(draw::Box box, draw::Rgba color) = 0;
  virtual void DrawText(const std::string& text, const draw::TextStyle& style, draw::Box box, float alpha) = 0;
  // False when the picture has nothing to draw (no pixels, a file that cannot be read).
  // `source` null: the whole picture. `tint` multiplies its colours and alpha.
  virtual bool DrawPicture(const draw::Picture& picture, const draw::PixelRect* source, draw::Box destination,
                           draw::Rgba tint, draw::Flip flip) = 0;
  // The picture's size in pixels; false as DrawPicture would be.
  virtual bool PictureSize(const draw::Picture& picture, int& width, int& height) = 0;
  // The frame is drawn: the copies of `gone` pictures and of texts it did not draw can go.
  virtual void EndFrame(std::span<const uint64_t> gone) = 0;
  // Copies of pictures from pixels held now.
  virtual size_t pictureCount() const = 0;
};

}  // namespace runtime
