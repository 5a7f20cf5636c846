#pragma once
// PNG (libpng) and JPEG (libjpeg) bodies decoded into RGBA textures, recognised by their
// signature rather than a file name or content type, since cached files have neither.
#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/ui_controls.h"

namespace runtime::web {

// Null with `error` set when the bytes are not a whole PNG or JPEG picture.
engine::TexturePtr DecodeImage(std::span<const uint8_t> bytes, std::string& error);

}  // namespace runtime::web
