/*
 * Records short films with the MP4 writer and judges them from outside: the finished file is
 * measured with ffprobe and its first frame is decoded with OpenCV. A recording goes through Open,
 * then frames and sound, then Finish or Abandon, and an empty string from a call means success.
 * Pictures and sound are made in memory, so the expected colours, counts and durations are known
 * in advance.
 */
#include "runtime/capture/mp4_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <opencv2/videoio.hpp>

#include "tests/runtime/capture/probe.h"
#include "tests/support/world/test_world.h"

namespace {

using runtime::FrameView;
using runtime::Mp4Settings;
using runtime::Mp4Writer;
using runtime::PixelLayout;

// A frame whose top half is `top` and bottom half `bottom` (RGBA, rows from the top), with a
// moving bar so that frames differ.
std::vector<uint8_t> SplitFrame(int w, int h, int index, cv::Vec3b top, cv::Vec3b bottom) {
  // Four bytes per pixel and no padding between rows. Widening to size_t first keeps the product
  // out of int arithmetic.
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const cv::Vec3b c = y < h / 2 ? top : bottom;
      // The bar's centre moves 20 pixels per frame and wraps at the width. Frame 3 at width 540
      // has its centre at 60 and turns columns 53 to 67 white; frame 0 covers only columns 0 to 7.
      const bool bar = std::abs(x - (index * 20) % w) < 8;
      p[0] = bar ? 255 : c[0];
      p[1] = bar ? 255 : c[1];
      p[2] = bar ? 255 : c[2];
      p[3] = 255;
    }
  return px;
}

// Channels are interleaved, so the integer division i / channels gives all samples of one instant
// the same time and hence the same value. One second at 48000 Hz in stereo makes 96000 samples.
std::vector<int16_t> Tone(int rate, int channels, double seconds) {
  std::vector<int16_t> pcm(size_t(rate * seconds) * channels);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(8000 * std::sin(2 * std::numbers::pi * 330 * double(i / channels) / rate));
  return pcm;
}

TEST(Mp4Writer, WritesAVideoThatFfprobeReadsAtItsSizeAndFrameCount) {
  testkit::TestWorld world;
  const auto file = world.dataDir() / "half-second.mp4";
  Mp4Writer writer;
  ASSERT_EQ(writer.Open(file, {540, 960, 30}), "");
  EXPECT_FALSE(std::filesystem::exists(file));  // named only once complete
  for (int i = 0; i < 15; ++i) {
    auto px = SplitFrame(540, 960, i, {220, 30, 30}, {30, 30, 220});
    ASSERT_EQ(writer.WriteVideoFrame({px.data(), 540, 960, PixelLayout::Rgba}), "");
  }
  ASSERT_EQ(writer.Finish(), "");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

  const auto streams = testkit::Probe(file);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].type, "video");
  // The codec depends on which encoder is available, so the expectation follows the writer's own
  // choice.
  EXPECT_EQ(streams[0].codec, Mp4Writer::PreferredVideoEncoder() == "libx264" ? "h264" : "mpeg4");
  EXPECT_EQ(streams[0].width, 540);
  EXPECT_EQ(streams[0].height, 960);
  EXPECT_EQ(streams[0].frames, 15);
  // 15 frames at 30 per second last 0.5 s; the tolerance is one and a half frames.
  EXPECT_NEAR(streams[0].seconds, 0.5, 0.05);

  // The picture stands the right way up with its colours (decoded frames are BGR).
  cv::VideoCapture decoded(file.string(), cv::CAP_FFMPEG);
  cv::Mat frame;
  ASSERT_TRUE(decoded.read(frame));
  // at() takes the row first: row 100 lies in the top half and row 860 in the bottom one. Column
  // 400 is far from the bar, which is at the left edge in the first frame. The limits 180 and 80
  // leave room around 220 and 30 for lossy compression.
  const cv::Vec3b top = frame.at<cv::Vec3b>(100, 400), bottom = frame.at<cv::Vec3b>(860, 400);
  EXPECT_GT(top[2], 180);  // red
  EXPECT_LT(top[0], 80);
  EXPECT_GT(bottom[0], 180);  // blue
  EXPECT_LT(bottom[2], 80);
}

TEST(Mp4Writer, CarriesPcmAsAnAacTrackAndTakesBottomUpRgbOfAnySize) {
  testkit::TestWorld world;
  const auto file = world.dataDir() / "with-sound.mp4";
  Mp4Writer writer;
  ASSERT_EQ(writer.Open(file, {541, 961, 12, 2'000'000, 3, 48000, 2}), "");  // odd sides become even
  EXPECT_TRUE(writer.hasAudio());
  // RGB rows from the bottom, as the screen capture gives them, half the size of the video.
  std::vector<uint8_t> rgb(270 * 480 * 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 270; ++x) {
      uint8_t* p = &rgb[(size_t(y) * 270 + x) * 3];
      p[0] = y < 240 ? 30 : 220;  // the bottom rows come first: red on top
      p[1] = 30;
      p[2] = y < 240 ? 220 : 30;
    }
  const auto pcm = Tone(48000, 2, 1.0);
  for (int i = 0; i < 12; ++i) {
    // The last field says that the rows run from the bottom up. The writer also has to scale the
    // 270 by 480 picture to the size of the video.
    ASSERT_EQ(writer.WriteVideoFrame({rgb.data(), 270, 480, PixelLayout::Rgb, true}), "");
    // Sound arrives in uneven pieces, as a device delivers it.
    const size_t from = pcm.size() * i / 12 / 2 * 2, to = pcm.size() * (i + 1) / 12 / 2 * 2;
    // Dividing by 2 and multiplying back keeps each cut on a whole left and right pair. Piece i
    // runs from sample 8000 * i to 8000 * (i + 1), which is 4000 pairs. That is no multiple of the
    // 1024 an AAC frame usually holds, so sound has to carry over from one call to the next.
    ASSERT_EQ(writer.WriteAudio({pcm.data() + from, to - from}), "");
  }
  ASSERT_EQ(writer.Finish(), "");

  const auto streams = testkit::Probe(file);
  ASSERT_EQ(streams.size(), 2u);
  // The order of the two streams in the file is not assumed.
  const auto& video = streams[0].type == "video" ? streams[0] : streams[1];
  const auto& audio = streams[0].type == "audio" ? streams[0] : streams[1];
  EXPECT_EQ(video.width, 540);
  EXPECT_EQ(video.height, 960);
  EXPECT_EQ(video.frames, 12);
  EXPECT_EQ(audio.type, "audio");
  EXPECT_EQ(audio.codec, "aac");
  EXPECT_EQ(audio.channels, 2);
  EXPECT_EQ(audio.sampleRate, 48000);
  EXPECT_NEAR(audio.seconds, 1.0, 0.05);

  cv::VideoCapture decoded(file.string(), cv::CAP_FFMPEG);
  cv::Mat frame;
  ASSERT_TRUE(decoded.read(frame));
  // If the row order were ignored, blue would be on top and both checks would fail.
  EXPECT_GT(frame.at<cv::Vec3b>(100, 270)[2], 180);  // red on top
  EXPECT_GT(frame.at<cv::Vec3b>(860, 270)[0], 180);
}

TEST(Mp4Writer, RefusesBadSettingsAndLeavesNothingBehindAfterAFailure) {
  testkit::TestWorld world;
  Mp4Writer writer;
  struct Case {
    const char* what;
    Mp4Settings settings;
  };
  const Case bad[] = {
      {"no size", {0, 960, 30}},
      {"no frame rate", {540, 960, 0}},
      {"a rate without channels", {540, 960, 30, 1'000'000, 3, 48000, 0}},
      {"channels without a rate", {540, 960, 30, 1'000'000, 3, 0, 2}},
  };
  // The same writer takes all the refusals in turn, so a refused Open must not leave it open.
  for (const auto& c : bad) EXPECT_NE(writer.Open(world.dataDir() / "bad.mp4", c.settings), "") << c.what;
  // A missing parent folder is an error; the writer does not create it.
  EXPECT_NE(writer.Open(world.dataDir() / "no-such-folder" / "a.mp4", {540, 960, 30}), "");
  EXPECT_FALSE(writer.isOpen());
  EXPECT_NE(writer.WriteVideoFrame({}), "");
  EXPECT_NE(writer.Finish(), "");

  // A writer can start again after a refusal; sound into a silent video is refused.
  const auto file = world.dataDir() / "abandoned.mp4";
  ASSERT_EQ(writer.Open(file, {64, 64, 30}), "");
  EXPECT_NE(writer.WriteAudio(std::vector<int16_t>(100)), "");
  std::vector<uint8_t> px(64 * 64 * 4, 128);
  ASSERT_EQ(writer.WriteVideoFrame({px.data(), 64, 64}), "");
  // A frame without pixels is refused even though the recording is open and has already taken a
  // good one.
  EXPECT_NE(writer.WriteVideoFrame({nullptr, 64, 64}), "");
  writer.Abandon();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

}  // namespace
