#include "runtime/devices/headless_screen.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "runtime/devices/files.h"

namespace runtime {

namespace {
bool Valid(const capture::RgbImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
}

// Encoders write rows from the top; our rows run from the bottom.
const uint8_t* RowFromTop(const capture::RgbImage& image, int row) {
  return image.pixels.data() + static_cast<size_t>(image.height - 1 - row) * static_cast<size_t>(image.width) * 3;
}
}  // namespace

HeadlessScreen::HeadlessScreen(int width, int height) { SetSize(width, height); }

HeadlessScreen::~HeadlessScreen() { capture::ScreenCapture::Reset(this); }

void HeadlessScreen::SetSize(int width, int height) {
  _frame.width = std::max(1, width);
  _frame.height = std::max(1, height);
  _frame.pixels.assign(static_cast<size_t>(_frame.width) * static_cast<size_t>(_frame.height) * 3, 0);
  const int w = _frame.width, h = _frame.height;
  Paint([w, h](int x, int y, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
    rgb[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
    rgb[2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 200 : 40);
  });
}

void HeadlessScreen::Paint(const std::function<void(int, int, uint8_t[3])>& pixel) {
  for (int y = 0; y < _frame.height; ++y)
    for (int x = 0; x < _frame.width; ++x)
      pixel(x, y,
            _frame.pixels.data() +
                (static_cast<size_t>(y) * static_cast<size_t>(_frame.width) + static_cast<size_t>(x)) * 3);
}

capture::RgbImage HeadlessScreen::ReadScreenPixels(int x, int y, int width, int height) {
  const int x0 = std::clamp(x, 0, _frame.width), y0 = std::clamp(y, 0, _frame.height);
  const int x1 = std::clamp(x + std::max(0, width), 0, _frame.width);
  const int y1 = std::clamp(y + std::max(0, height), 0, _frame.height);
  capture::RgbImage out;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  for (int row = y0; row < y1; ++row) {
    auto begin = _frame.pixels.begin() + (static_cast<ptrdiff_t>(row) * _frame.width + x0) * 3;
    out.pixels.insert(out.pixels.end(), begin, begin + static_cast<ptrdiff_t>(out.width) * 3);
  }
  return out;
}

std::vector<uint8_t> HeadlessScreen::EncodeToPNG(const capture::RgbImage& image) {
  if (!Valid(image)) return {};
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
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
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
}  // namespace

std::vector<uint8_t> HeadlessScreen::EncodeToJPG(const capture::RgbImage& image, int quality) {
  if (!Valid(image)) return {};
  jpeg_compress_struct cinfo{};
  JpegError error{};
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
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
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(RowFromTop(image, static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

capture::FileResult HeadlessScreen::CaptureScreenshot(const std::string& fileName) {
  if (!IsPlainFileName(fileName)) return {{}, "not a file name: " + fileName};
  const auto path = std::filesystem::path(engine::Application::persistentDataPath()) / fileName;
  auto bytes = EncodeToPNG(_frame);
  if (bytes.empty()) return {{}, "PNG encoding failed"};
  if (auto error = WriteFileAtomically(path, bytes); !error.empty()) return {{}, error};
  return {path.string(), {}};
}

}  // namespace runtime
