#pragma once
// PNG (libpng) and JPEG (libjpeg) bodies decoded into RGBA textures, recognised by their
// signature rather than a file name or content type, since cached files have neither.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/ui_controls.h"

namespace runtime::web {

// 8-bit RGBA pixels, rows from the top (index = (y * width + x) * 4).
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Whether the bytes start with a PNG or JPEG signature (a few bytes are enough to tell).
bool LooksLikePicture(std::span<const uint8_t> bytes);

// Empty with `error` set when the bytes are not a whole PNG or JPEG picture.
std::optional<DecodedPicture> DecodePicture(std::span<const uint8_t> bytes, std::string& error);

// The same pixels as a texture (rows from the bottom); null with `error` set.
engine::TexturePtr DecodeImage(std::span<const uint8_t> bytes, std::string& error);

}  // namespace runtime::web
