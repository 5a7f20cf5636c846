// Recognising image targets in a 1280 x 720 camera frame (five pictures known, one in view),
// and encoding one second of 540 x 960 video at 30 frames a second against the FFmpeg command
// line encoding the same frames with the same encoder and settings, also through the recorder the
// host records with.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/ratio_table.h"
#include "runtime/capture/mp4_recorder.h"
#include "runtime/capture/mp4_writer.h"
#include "runtime/vision/image_target_recognizer.h"
#include "tests/runtime/vision/target_pictures.h"
#include "tests/support/world/test_world.h"

namespace {

constexpr int kWidth = 540, kHeight = 960, kFps = 30;
constexpr int kBitRate = 5'909'760, kKeyframes = 3;

void BM_RecogniseTarget1280x720(benchmark::State& state) {
  runtime::vision::ImageTargetRecognizer recognizer;
  for (int i = 1; i <= 5; ++i)
    recognizer.AddTarget("Chapter" + std::to_string(i), testkit::vision::Pixels(testkit::vision::TargetPicture(i)));
  const runtime::vision::PixelImage frame =
      testkit::vision::Pixels(testkit::vision::Photo(testkit::vision::TargetPicture(3), testkit::vision::Clutter(3),
                                                     {{{560, 120}, {840, 140}, {900, 600}, {480, 580}}}));
  for (auto _ : state) {
    auto found = recognizer.Recognize(frame);
    if (found.size() != 1 || found[0].name != "Chapter3") state.SkipWithError("the target was not recognised");
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_RecogniseTarget1280x720)->Unit(benchmark::kMillisecond);

// One second of an AR view: a picture moving over a scene, in RGBA rows from the top.
const std::vector<std::vector<uint8_t>>& Second() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    std::vector<std::vector<uint8_t>> out;
    const cv::Mat scene = testkit::vision::Clutter(5, {kWidth, kHeight});
    const cv::Mat picture = testkit::vision::TargetPicture(2, {240, 320});
    for (int i = 0; i < kFps; ++i) {
      const float x = 60.f + 6 * i, y = 200.f + 3 * i;
      cv::Mat bgr =
          testkit::vision::Photo(picture, scene, {{{x, y}, {x + 240, y + 10}, {x + 250, y + 330}, {x - 5, y + 320}}});
      cv::Mat rgba;
      cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
      out.emplace_back(rgba.data, rgba.data + rgba.total() * 4);
    }
    return out;
  }();
  return frames;
}

std::filesystem::path Folder() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("companion-bench-vision-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void BM_EncodeSecond540x960(benchmark::State& state) {
  const auto& frames = Second();
  const auto file = Folder() / "ours.mp4";
  for (auto _ : state) {
    runtime::Mp4Writer writer;
    std::string error = writer.Open(file, {kWidth, kHeight, kFps, kBitRate, kKeyframes});
    for (const auto& f : frames)
      if (error.empty()) error = writer.WriteVideoFrame({f.data(), kWidth, kHeight, runtime::PixelLayout::Rgba});
    if (error.empty()) error = writer.Finish();
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  state.SetLabel(runtime::Mp4Writer::PreferredVideoEncoder());
}
BENCHMARK(BM_EncodeSecond540x960)->Unit(benchmark::kMillisecond);

// The same frames from a raw file (written beforehand, not timed), the same encoder, preset,
// bit rate, key-frame interval and no B-frames; the time includes starting the program.
void BM_FfmpegCommandLineEncodeSecond(benchmark::State& state) {
  const auto raw = Folder() / "second.rgba";
  {
    std::ofstream out(raw, std::ios::binary);
    for (const auto& f : Second()) out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  }
  const std::string encoder = runtime::Mp4Writer::PreferredVideoEncoder();
  const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kWidth) +
                              "x" + std::to_string(kHeight) + " -r " + std::to_string(kFps) + " -i '" + raw.string() +
                              "' -c:v " + encoder + (encoder == "libx264" ? " -preset veryfast" : "") + " -b:v " +
                              std::to_string(kBitRate) + " -g " + std::to_string(kKeyframes) +
                              " -bf 0 -pix_fmt yuv420p -f mp4 '" + (Folder() / "theirs.mp4").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(("ffmpeg failed: " + command).c_str());
  state.SetLabel(encoder);
}
BENCHMARK(BM_FfmpegCommandLineEncodeSecond)->Unit(benchmark::kMillisecond);

// The path the host records by: the recorder in a world, taking one drawn frame (the renderer's
// BGRA surface) per engine frame at the video's rate, with the same settings, to the renamed file.
void BM_RecordSecond540x960(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> bgra = Second();
  for (auto& f : bgra)
    for (size_t i = 0; i < f.size(); i += 4) std::swap(f[i], f[i + 2]);
  testkit::TestWorld tw(1.0 / kFps);
  runtime::Mp4Recorder recorder(tw.world(), Folder() / "recordings");
  size_t next = 0;
  recorder.SetFrameSupplier([&](runtime::FrameView& frame) {
    const auto& f = bgra[next++ % bgra.size()];
    frame = {f.data(), kWidth, kHeight, runtime::PixelLayout::Bgra, false};
    return true;
  });
  capture::VideoSettings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.frameRate = kFps;
  settings.videoBitRate = kBitRate;
  settings.keyframeInterval = kKeyframes;
  for (auto _ : state) {
    next = 0;
    std::string path;
    if (!recorder.StartRecording(settings)) state.SkipWithError("the recording did not start");
    tw.Step(kFps - 1);  // the last picture is written by the stop
    recorder.StopRecording([&path](const std::string& p) { path = p; });
    tw.Step();
    if (path.empty()) state.SkipWithError("the recording was not written");
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  state.SetLabel(runtime::Mp4Writer::PreferredVideoEncoder());
}
BENCHMARK(BM_RecordSecond540x960)->Unit(benchmark::kMillisecond);

}  // namespace

REPORTED_FIGURE("recognising 5 targets in a 1280x720 frame (goal < 33 ms)", "BM_RecogniseTarget1280x720", "");
RATIO_GOAL("encoding 1 s of 540x960 video at 30 fps", "BM_EncodeSecond540x960", "BM_FfmpegCommandLineEncodeSecond",
           1.3);
RATIO_GOAL("recording 1 s of 540x960 drawn frames through the recorder", "BM_RecordSecond540x960",
           "BM_FfmpegCommandLineEncodeSecond", 1.3);

int main(int argc, char** argv) {
  const int status = benchtable::Main(argc, argv);
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return status;
}
