/*
 * Compresses bottom-up RGB images into PNG or JPEG bytes in memory. Both encoders first check that
 * the pixel buffer matches the stated size, then feed the library one row at a time through
 * RowFromTop, which reverses the row order. Both libraries report fatal errors by a long jump back
 * into the encoder, which then frees the library's state and returns an empty vector.
 */
#include "runtime/devices/image_encoding.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/debug.h"

namespace runtime {

namespace {
// The exact size match matters because the encoders read rows by pointer with no further bounds
// check. A 2 by 2 image needs 12 bytes.
bool Valid(const capture::RgbImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
}

// Encoders write rows from the top; our rows run from the bottom.
const uint8_t* RowFromTop(const capture::RgbImage& image, int row) {
  // In an image 192 rows high, row 0 from the top is stored row 191, and row 191 from the top is
  // stored row 0.
  return image.pixels.data() + static_cast<size_t>(image.height - 1 - row) * static_cast<size_t>(image.width) * 3;
}
}  // namespace

std::vector<uint8_t> EncodePng(const capture::RgbImage& image) {
  if (!Valid(image)) return {};
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 when first called and nonzero when libpng jumps back after an error, so this
  // branch serves both a failed allocation and any later failure.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        // libpng hands back the pointer registered with the callback, here the output vector, and
        // each block is appended in the order it is produced.
        auto* buffer = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        buffer->insert(buffer->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < image.height; ++row) png_write_row(png, RowFromTop(image, row));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {
// The manager must stay the first member: libjpeg knows only a pointer to it, and error_exit casts
// that pointer back to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
}  // namespace

std::vector<uint8_t> EncodeJpeg(const capture::RgbImage& image, int quality) {
  if (!Valid(image)) return {};
  jpeg_compress_struct cinfo{};
  JpegError error{};
  cinfo.err = jpeg_std_error(&error.manager);
  // libjpeg's default handler ends the whole process, so it is replaced by a jump back into
  // EncodeJpeg.
  error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Set before the compressor is created, because creation can already raise an error.
  if (setjmp(error.jump)) {
    engine::Debug::LogError("JPEG encoding failed");
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // or the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(RowFromTop(image, static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The size is final only after jpeg_finish_compress. The bytes are copied out because libjpeg's
  // memory buffer belongs to the caller and must be freed here.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace runtime
