/*
 * Decodes PNG and JPEG bytes into one common form, tightly packed RGBA rows, and turns that into a
 * texture on request. The leading bytes choose the decoder; each decoder reads the header first,
 * checks the size against a shared limit and only then allocates the pixels. Failures come back as
 * an empty result with a text, including libjpeg's, whose fatal errors are turned into a jump back
 * into the decoder.
 */
#include "runtime/web/image_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace runtime::web {

namespace {

// Pictures larger than this are refused rather than allocated (a hostile header).
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

// The length is checked first, so short or empty input is simply not a PNG.
bool IsPng(std::span<const uint8_t> b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}

bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

// Rows arrive top first; textures number them from the bottom.
engine::TexturePtr ToTexture(const DecodedPicture& picture) {
  const int width = picture.width, height = picture.height;
  auto texture = std::make_shared<engine::Texture2D>(width, height);
  std::vector<engine::Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // For a picture 4 wide and 3 high, y = 0 reads from (3 - 1 - 0) * 4 * 4 = byte 32, the last
    // source row, and y = 2 reads from byte 0.
    const uint8_t* src = picture.rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    engine::Color32* dst = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x, src += 4) dst[x] = {src[0], src[1], src[2], src[3]};
  }
  texture->SetPixels32(std::move(pixels));
  texture->Apply();
  return texture;
}

std::optional<DecodedPicture> DecodePng(std::span<const uint8_t> bytes, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, so the dimensions are known before any pixel memory is reserved.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("PNG: ") + image.message;
    return std::nullopt;
  }
  // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass. A picture of
  // 8192 by 8192 is exactly at the limit and is accepted.
  if (static_cast<uint64_t>(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    error = "PNG: picture too large";
    return std::nullopt;
  }
  // Must come before PNG_IMAGE_SIZE, which works out the buffer size from the format: four bytes
  // per pixel here, whatever the file stores.
  image.format = PNG_FORMAT_RGBA;
  DecodedPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                         std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 asks for tightly packed rows, top first, as DecodedPicture expects.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and error_exit casts
// that to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

std::optional<DecodedPicture> DecodeJpeg(std::span<const uint8_t> bytes, std::string& error) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.manager);
  err.manager.error_exit = [](j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    c->err->format_message(c, e->message);
    // libjpeg requires error_exit not to return, and its default would end the process.
    std::longjmp(e->jump, 1);
  };
  // A truncated body only warns in libjpeg (it pads with grey): a torn picture must fail.
  err.manager.emit_message = [](j_common_ptr c, int level) {
    // Negative levels are warnings. Other warnings and trace messages are dropped, so a picture
    // with minor damage still decodes.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) c->err->error_exit(c);
  };
  DecodedPicture picture;
  // Must be armed before the first libjpeg call that can fail; a fatal error in the calls below
  // comes back here with a nonzero value.
  if (setjmp(err.jump)) {
    error = std::string("JPEG: ") + err.message;
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&cinfo);
    error = "JPEG: picture too large";
    return std::nullopt;
  }
  // Goes between reading the header, which sets the default output format, and starting the
  // decompression, which fixes it. This libjpeg-turbo format fills the alpha byte with 255.
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
  picture.rgba.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    // libjpeg advances output_scanline as it delivers rows, which moves the target address and
    // ends the loop.
    JSAMPROW row = picture.rgba.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  picture.width = static_cast<int>(cinfo.output_width);
  picture.height = static_cast<int>(cinfo.output_height);
  jpeg_destroy_decompress(&cinfo);
  return picture;
}

}  // namespace

bool LooksLikePicture(std::span<const uint8_t> bytes) { return IsPng(bytes) || IsJpeg(bytes); }

std::optional<DecodedPicture> DecodePicture(std::span<const uint8_t> bytes, std::string& error) {
  if (IsPng(bytes)) return DecodePng(bytes, error);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, error);
  // Set only when neither signature matches; otherwise the chosen decoder words the error.
  error = "not a PNG or JPEG picture";
  return std::nullopt;
}

engine::TexturePtr DecodeImage(std::span<const uint8_t> bytes, std::string& error) {
  auto picture = DecodePicture(bytes, error);
  return picture ? ToTexture(*picture) : nullptr;
}

}  // namespace runtime::web
