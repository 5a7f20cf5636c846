#pragma once
// A one-second video whose frames a test can tell apart: red for the first half, blue for the
// second, at 10 frames a second in 32 x 32 pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/engine/ui_controls.h"
#include "runtime/capture/video_codecs.h"

namespace testkit {

inline void WriteRedThenBlue(runtime::IMp4Writer& writer, const std::filesystem::path& file) {
  ASSERT_EQ(writer.Open(file, {.width = 32, .height = 32, .frameRate = 10}), "");
  std::vector<uint8_t> rgba(32 * 32 * 4);
  for (int frame = 0; frame < 10; ++frame) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = frame < 5 ? 230 : 10;
      rgba[i + 1] = 10;
      rgba[i + 2] = frame < 5 ? 10 : 230;
      rgba[i + 3] = 255;
    }
    ASSERT_EQ(writer.WriteVideoFrame({rgba.data(), 32, 32, runtime::PixelLayout::Rgba, false}), "");
  }
  ASSERT_EQ(writer.Finish(), "");
}

inline bool Red(const engine::Texture2D& t) { return t.GetPixel(16, 16).r > 180 && t.GetPixel(16, 16).b < 60; }
inline bool Blue(const engine::Texture2D& t) { return t.GetPixel(16, 16).b > 180 && t.GetPixel(16, 16).r < 60; }

}  // namespace testkit
