#pragma once
// Pictures and camera frames as plain 8-bit pixels, so that what the runtime passes around and
// what crosses into the media module owes nothing to OpenCV.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace runtime::vision {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Rows from the top without padding; 1 channel is grey, 3 are BGR, 4 are BGRA.
struct PixelImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;

  PixelImage() = default;
  // Black (all zero) pixels of that size.
  PixelImage(int w, int h, int c) : width(w), height(h), channels(c), pixels(ByteCount(w, h, c)) {}

  static size_t ByteCount(int w, int h, int c) {
    return w > 0 && h > 0 && c > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(c) : 0;
  }
  bool empty() const { return pixels.empty(); }
  // Something to look at: a known channel count and exactly the bytes its size needs.
  bool valid() const {
    return (channels == 1 || channels == 3 || channels == 4) && !pixels.empty() &&
           pixels.size() == ByteCount(width, height, channels);
  }
  PixelSize size() const { return {width, height}; }
  uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
  const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
};

}  // namespace runtime::vision
