#pragma once
// PNG and JPEG pictures as 8-bit BGR matrices, decoded by the runtime's picture decoder (the
// one textures use), so that recognising pictures needs no image codec library of OpenCV's.
#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <string>

namespace runtime::vision {

// Empty with `error` set when the bytes are not a whole PNG or JPEG picture.
cv::Mat DecodeBgrPicture(std::span<const uint8_t> bytes, std::string& error);
// The same from a file; empty with `error` set when it cannot be read or decoded.
cv::Mat ReadBgrPicture(const std::string& path, std::string& error);
// Whether the file starts like a PNG or JPEG picture (false when it cannot be read).
bool IsPictureFile(const std::string& path);

}  // namespace runtime::vision
