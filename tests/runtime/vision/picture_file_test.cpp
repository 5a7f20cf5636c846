// Pictures for the recogniser come from the runtime's PNG/JPEG decoder: the same BGR pixels that
// OpenCV's own codecs give for the encodings a picture may have, and errors for broken files.
#include "runtime/vision/picture_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/runtime/vision/target_pictures.h"
#include "tests/support/world/test_world.h"

namespace {

using runtime::vision::DecodeBgrPicture;
using runtime::vision::ReadBgrPicture;

// Uses EXPECT because a fatal ASSERT needs a function that returns nothing. The parameters are a
// flat list of OpenCV key and value pairs.
std::vector<uint8_t> Encoded(const cv::Mat& picture, const std::string& extension, std::vector<int> params = {}) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(cv::imencode(extension, picture, bytes, params)) << extension;
  return bytes;
}

TEST(PictureFile, DecodesEveryEncodingToTheSamePixelsAsOpenCv) {
  // Neither 161 nor 97 is a multiple of 8, so the JPEG blocks at the right and bottom edges are
  // only partly filled by the picture, where a decoder can easily go wrong.
  const cv::Mat bgr = testkit::vision::TargetPicture(3, {161, 97});  // odd sides
  cv::Mat bgra, grey;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  // The alpha varies from pixel to pixel and is 0 at the top left. OpenCV's colour mode drops it,
  // so a decoder that blended by alpha would give other colours.
  for (int y = 0; y < bgra.rows; ++y)
    for (int x = 0; x < bgra.cols; ++x) bgra.at<cv::Vec4b>(y, x)[3] = static_cast<uint8_t>((x * 7 + y) % 256);
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  cv::Mat deep;
  // Multiplying by 257 puts the same value in both bytes and spans the whole range: 200 becomes
  // 51400, and 255 becomes 65535.
  bgr.convertTo(deep, CV_16UC3, 257.0);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"PNG, BGR", Encoded(bgr, ".png")},
      {"PNG, with alpha", Encoded(bgra, ".png")},
      {"PNG, grey", Encoded(grey, ".png")},
      {"JPEG, colour", Encoded(bgr, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 90})},
      {"JPEG, grey", Encoded(grey, ".jpg")},
      {"JPEG, progressive", Encoded(bgr, ".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const runtime::vision::PixelImage ours = DecodeBgrPicture(c.bytes, error);
    ASSERT_TRUE(ours.valid()) << error;
    // Both decoders read the same bytes, so what JPEG itself loses does not matter. Grey files
    // must come out with three channels too.
    const cv::Mat theirs = cv::imdecode(c.bytes, cv::IMREAD_COLOR);
    ASSERT_EQ(ours.channels, 3);
    ASSERT_EQ(cv::Size(ours.width, ours.height), theirs.size());
    // This norm is the largest difference in any channel of any pixel, so 0 means the pictures are
    // identical.
    EXPECT_EQ(cv::norm(testkit::vision::ToMat(ours), theirs, cv::NORM_INF), 0);
  }

  // 16 bits a channel come down to 8 as libpng does it for textures, through the file's gamma
  // (linear when it names none), where OpenCV only drops the low byte.
  std::string error;
  // The two conversions to 8 bits differ, so only the channels and the size are compared here, not
  // the values.
  const runtime::vision::PixelImage ours = DecodeBgrPicture(Encoded(deep, ".png"), error);
  ASSERT_TRUE(ours.valid()) << error;
  EXPECT_EQ(ours.channels, 3);
  EXPECT_EQ(cv::Size(ours.width, ours.height), bgr.size());
}

TEST(PictureFile, RefusesWhatIsNoWholePicture) {
  const std::vector<uint8_t> png = Encoded(testkit::vision::TargetPicture(4, {64, 48}), ".png");
  const std::vector<uint8_t> jpeg = Encoded(testkit::vision::TargetPicture(4, {64, 48}), ".jpg");
  // The half PNG still begins with an intact header that states 64 by 48, so it must be refused
  // for its missing data, not handed back partly filled.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"half a PNG", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
      {"half a JPEG", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_TRUE(DecodeBgrPicture(c.bytes, error).empty());
    EXPECT_NE(error, "");
  }

  testkit::TestWorld world;
  std::string error;
  EXPECT_TRUE(ReadBgrPicture((world.dataDir() / "missing.png").string(), error).empty());
  EXPECT_NE(error, "");
  const auto file = world.dataDir() / "picture.png";
  // Binary mode keeps the bytes unchanged, and the temporary stream closes the file at the end of
  // this statement, before it is read back.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  error.clear();
  EXPECT_EQ(ReadBgrPicture(file.string(), error).size(), (runtime::vision::PixelSize{64, 48})) << error;
  EXPECT_TRUE(runtime::vision::IsPictureFile(file.string()));
  // The name alone does not make a picture file: this path ends in .png, but nothing is there.
  EXPECT_FALSE(runtime::vision::IsPictureFile((world.dataDir() / "missing.png").string()));
}

}  // namespace
