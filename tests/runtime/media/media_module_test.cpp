// The media module loaded with dlopen: its writer's MP4 played back by the player, shown by the
// camera and recorded by the recorder, and image targets recognised and posed through it; a
// module that is missing or wrong is refused, and without one videos and cameras fail as they do
// without a device or a readable file, and no image target is recognised.
#include "runtime/media/media_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <optional>

#include "platform/engine/debug.h"
#include "runtime/capture/mp4_player.h"
#include "runtime/capture/mp4_recorder.h"
#include "runtime/vision/camera_source.h"
#include "runtime/vision/image_target_recognizer.h"
#include "runtime/vision/target_pose.h"
#include "tests/runtime/vision/target_pictures.h"
#include "tests/support/media/red_then_blue_video.h"
#include "tests/support/world/test_world.h"

namespace {

namespace fs = std::filesystem;
using runtime::media::MediaModule;

using testkit::Blue;
using testkit::Red;
using testkit::WriteRedThenBlue;

// Log lines of the running engine that contain `part`.
class LogLines {
 public:
  explicit LogLines(std::string part) : _part(std::move(part)) {
    _id = engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) {
      if (text.find(_part) != std::string::npos) ++_count;
    });
  }
  ~LogLines() { engine::Debug::RemoveListener(_id); }
  int count() const { return _count; }

 private:
  std::string _part;
  int _id = -1;
  int _count = 0;
};

std::optional<bool> Prepare(testkit::TestWorld& tw, runtime::Mp4Player& player, const fs::path& file) {
  std::optional<bool> prepared;
  player.SetUrl(file.string());
  player.Prepare([&](bool ok) { prepared = ok; });
  tw.Step();
  return prepared;
}

TEST(MediaModule, TheLoadedModuleWritesAVideoThatThePlayerTheCameraAndTheRecorderUse) {
  std::string error;
  auto module = MediaModule::Open(COMPANION_MEDIA_MODULE, error);
  ASSERT_NE(module, nullptr) << error;
  runtime::media::IMediaCodecs& codecs = module->codecs();
  testkit::TestWorld tw(0.05);
  const fs::path file = tw.dataDir() / "colours.mp4";
  WriteRedThenBlue(*codecs.CreateMp4Writer(), file);

  auto* before = runtime::media::InstallCodecs(&codecs);
  {
    runtime::Mp4Player player(tw.world());
    ASSERT_EQ(Prepare(tw, player, file), true);
    EXPECT_TRUE(Red(*player.texture()));
    EXPECT_NEAR(player.length(), 1.0, 0.15);
    player.SetTime(0.8);
    EXPECT_TRUE(Blue(*player.texture()));

    auto camera = runtime::vision::CameraSource::Open(file.string(), error);
    ASSERT_NE(camera, nullptr) << error;
    EXPECT_FALSE(camera->isStill());
    runtime::vision::PixelImage frame;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(camera->Read(frame)) << i;  // past the end: again from the start
    EXPECT_EQ(frame.size(), (runtime::vision::PixelSize{32, 32}));
    ASSERT_TRUE(frame.valid());
    EXPECT_GT(frame.at(16, 16)[2], 180);  // the second frame again: red (BGR)
    EXPECT_LT(frame.at(16, 16)[0], 60);

    // A picture held in a photo: found by the module's matcher, posed by its solver.
    runtime::vision::ImageTargetRecognizer recognizer;
    ASSERT_EQ(recognizer.AddTarget("Chapter1", testkit::vision::Pixels(testkit::vision::TargetPicture(1))), "");
    const runtime::vision::TargetCorners quad{{{500, 150}, {780, 150}, {780, 523}, {500, 523}}};
    const auto found = recognizer.Recognize(testkit::vision::Pixels(
        testkit::vision::Photo(testkit::vision::TargetPicture(1), testkit::vision::Clutter(2), quad)));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Chapter1");
    EXPECT_LT(testkit::vision::CornerError(found[0].corners, quad), 20);
    tracking::Pose pose;
    ASSERT_TRUE(runtime::vision::PoseFromCorners(found[0].corners, 640.0 / 480.0,
                                                 runtime::vision::CameraModel::ForFrame({1280, 720}), pose));
    EXPECT_GT(pose.position.z, 1);

    runtime::Mp4Recorder recorder(tw.world(), tw.dataDir() / "recordings");
    const std::vector<uint8_t> green = [] {
      std::vector<uint8_t> px(64 * 48 * 4);
      for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = px[i + 3] = 255;
      return px;
    }();
    recorder.SetFrameSupplier([&](runtime::FrameView& view) {
      view = {green.data(), 64, 48, runtime::PixelLayout::Rgba, false};
      return true;
    });
    ASSERT_TRUE(recorder.StartRecording({64, 48, 10}));
    tw.StepFor(0.5);
    std::string recorded;
    recorder.StopRecording([&](const std::string& path) { recorded = path; });
    tw.Step();
    ASSERT_NE(recorded, "");
    auto decoder = codecs.CreateVideoDecoder();
    ASSERT_EQ(decoder->Open(recorded), "");
    EXPECT_EQ(decoder->width(), 64);
    int pictures = 0;
    for (double at = 0; decoder->NextPicture(at);) ++pictures;
    EXPECT_NEAR(pictures, 5, 1);
  }
  runtime::media::InstallCodecs(before);
}

TEST(MediaModule, AMissingOrForeignLibraryIsRefused) {
  std::string error;
  EXPECT_EQ(MediaModule::Open("/nonexistent/companion-media.so", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/companion-media.so"), std::string::npos) << error;
  // A bare name would be searched for along the library path.
  EXPECT_EQ(MediaModule::Open("companion-media.so", error), nullptr);
  EXPECT_EQ(error, "no absolute path to the media module");
  Dl_info libc{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::fopen), &libc), 0);
  EXPECT_EQ(MediaModule::Open(libc.dli_fname, error), nullptr);
  EXPECT_EQ(error, std::string(libc.dli_fname) + " is not the media module");
}

// This program has no module beside it: the process's codecs are missing.
TEST(MediaModule, WithoutTheModuleVideosAndCamerasFailAsWithoutADeviceOrAReadableFile) {
  ASSERT_FALSE(fs::exists(runtime::media::ModuleBesideExecutable()));
  std::string error;
  auto module = MediaModule::Open(COMPANION_MEDIA_MODULE, error);  // only to write a real video
  ASSERT_NE(module, nullptr) << error;
  testkit::TestWorld tw(0.05);
  const fs::path video = tw.dataDir() / "colours.mp4";
  WriteRedThenBlue(*module->codecs().CreateMp4Writer(), video);

  LogLines unavailable("The media module cannot be loaded");
  LogLines notOpened("The video " + video.string() + " cannot be opened");
  LogLines notStarted("Recording could not be started: no video encoder");
  EXPECT_EQ(runtime::media::Codecs(), nullptr);
  {
    runtime::Mp4Player player(tw.world());
    EXPECT_EQ(Prepare(tw, player, video), false);
    player.Play();
    EXPECT_FALSE(player.isPlaying());

    runtime::Mp4Recorder recorder(tw.world(), tw.dataDir() / "recordings");
    EXPECT_FALSE(recorder.StartRecording({64, 48, 10}));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(fs::exists(tw.dataDir() / "recordings" / "recording-1.mp4.part"));
  }
  EXPECT_EQ(runtime::vision::CameraSource::Open("0", error), nullptr);
  EXPECT_EQ(error, "the camera 0 could not be opened");
  EXPECT_EQ(runtime::vision::CameraSource::Open(video.string(), error), nullptr);
  EXPECT_EQ(error, "the file " + video.string() + " is neither a picture nor a video that can be read");
  // A still picture needs no module.
  const fs::path still = tw.dataDir() / "still.png";
  ASSERT_TRUE(cv::imwrite(still.string(), cv::Mat(24, 32, CV_8UC3, cv::Scalar(10, 20, 30))));
  auto camera = runtime::vision::CameraSource::Open(still.string(), error);
  ASSERT_NE(camera, nullptr) << error;
  runtime::vision::PixelImage frame;
  ASSERT_TRUE(camera->Read(frame));
  EXPECT_EQ(std::vector<uint8_t>(frame.at(5, 5), frame.at(5, 5) + 3), (std::vector<uint8_t>{10, 20, 30}));

  // Nothing to recognise with, nor to pose by; a target without a name is refused as before.
  runtime::vision::ImageTargetRecognizer recognizer;
  EXPECT_EQ(recognizer.AddTarget("Chapter1", testkit::vision::Pixels(testkit::vision::TargetPicture(1))),
            "no picture can be recognised without the media module");
  EXPECT_EQ(recognizer.AddTarget("", testkit::vision::Pixels(testkit::vision::TargetPicture(1))),
            "an image target needs a name");
  EXPECT_EQ(recognizer.targetCount(), 0u);
  EXPECT_TRUE(recognizer.Recognize(frame).empty());
  tracking::Pose pose;
  EXPECT_FALSE(runtime::vision::PoseFromCorners({{{540, 200}, {740, 200}, {740, 466}, {540, 466}}}, 1.33,
                                                runtime::vision::CameraModel::ForFrame({1280, 720}), pose));

  EXPECT_EQ(unavailable.count(), 1);  // said once, however often it is asked for
  EXPECT_GE(notOpened.count(), 1);
  EXPECT_EQ(notStarted.count(), 1);
}

}  // namespace
