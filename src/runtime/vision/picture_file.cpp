/*
 * Turns PNG or JPEG data into tightly packed BGR images by way of the web decoder's RGBA output.
 * ReadBgrPicture loads the whole file for DecodeBgrPicture, while IsPictureFile looks at the first
 * eight bytes only, so its true does not promise that decoding will succeed.
 */
#include "runtime/vision/picture_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/web/image_decoder.h"

namespace runtime::vision {

PixelImage DecodeBgrPicture(std::span<const uint8_t> bytes, std::string& error) {
  auto picture = web::DecodePicture(bytes, error);
  if (!picture) return {};
  PixelImage bgr(picture->width, picture->height, 3);
  const uint8_t* in = picture->rgba.data();
  // Reverses the colour order and drops alpha, three bytes out for four in.
  for (uint8_t *out = bgr.pixels.data(), *end = out + bgr.pixels.size(); out != end; out += 3, in += 4) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
  return bgr;
}

PixelImage ReadBgrPicture(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return {};
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot read " + path;
    return {};
  }
  return DecodeBgrPicture(bytes, error);
}

bool IsPictureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  // Passing gcount keeps the zero padding of a short file from being judged as content.
  return web::LooksLikePicture({reinterpret_cast<const uint8_t*>(head), static_cast<size_t>(in.gcount())});
}

}  // namespace runtime::vision
