#pragma once
// PNG and JPEG pictures as 8-bit BGR pixels, decoded by the runtime's picture decoder (the
// one textures use), so that recognising pictures needs no image codec library of OpenCV's.
#include <cstdint>
#include <span>
#include <string>

#include "runtime/vision/pixel_image.h"

namespace runtime::vision {

// Empty with `error` set when the bytes are not a whole PNG or JPEG picture.
PixelImage DecodeBgrPicture(std::span<const uint8_t> bytes, std::string& error);
// The same from a file; empty with `error` set when it cannot be read or decoded.
PixelImage ReadBgrPicture(const std::string& path, std::string& error);
// Whether the file starts like a PNG or JPEG picture (false when it cannot be read).
bool IsPictureFile(const std::string& path);

}  // namespace runtime::vision
