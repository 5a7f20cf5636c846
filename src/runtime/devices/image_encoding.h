#pragma once
// PNG (libpng) and JPEG (libjpeg) encodings of 24-bit RGB pixels with rows from the bottom;
// empty when the image is not whole or the encoder fails (logged).
#include <cstdint>
#include <vector>

#include "platform/capture.h"

namespace runtime {

std::vector<uint8_t> EncodePng(const capture::RgbImage& image);
std::vector<uint8_t> EncodeJpeg(const capture::RgbImage& image, int quality);

}  // namespace runtime
