#include "runtime/capture/mp4_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "platform/engine/debug.h"
#include "runtime/devices/headless_screen.h"
#include "tests/runtime/capture/probe.h"
#include "tests/support/world/test_world.h"

namespace {

struct Recorded {
  bool finished = false;
  std::string path;
};

// Records `seconds` of the screen at `fps` while the engine runs at `frameSeconds` a frame.
class Recording : public ::testing::Test {
 protected:
  void Make(double frameSeconds) {
    TearDown();
    world = std::make_unique<testkit::TestWorld>(frameSeconds);
    screen = std::make_unique<runtime::HeadlessScreen>(540, 960);
    capture::ScreenCapture::Set(screen.get());
    recorder = std::make_unique<runtime::Mp4Recorder>(world->world());
    capture::VideoRecorder::Set(recorder.get());
    world->Step();
  }
  Recorded Stop() {
    Recorded r;
    capture::VideoRecorder::Get().StopRecording([&r](const std::string& p) {
      r.finished = true;
      r.path = p;
    });
    EXPECT_FALSE(r.finished);  // writing ends after the stop
    world->Step();
    EXPECT_TRUE(r.finished);
    return r;
  }
  void TearDown() override {
    recorder.reset();
    screen.reset();
    world.reset();
  }
  std::unique_ptr<testkit::TestWorld> world;
  std::unique_ptr<runtime::HeadlessScreen> screen;
  std::unique_ptr<runtime::Mp4Recorder> recorder;
  runtime::HeadlessMicrophone microphone;  // outlives the recorder
};

TEST_F(Recording, HalfASecondAtThirtyFramesASecondWhateverTheEngineRate) {
  for (const double frameSeconds : {1.0 / 60, 1.0 / 30, 1.0 / 10}) {
    SCOPED_TRACE(frameSeconds);
    Make(frameSeconds);
    // The screen's top half red, its bottom blue (its rows count from the bottom).
    screen->Paint([](int, int y, uint8_t rgb[3]) {
      rgb[0] = y >= 480 ? 230 : 20;
      rgb[1] = 20;
      rgb[2] = y >= 480 ? 20 : 230;
    });
    ASSERT_TRUE(capture::VideoRecorder::Get().StartRecording({540, 960, 30}));
    EXPECT_FALSE(capture::VideoRecorder::Get().StartRecording({540, 960, 30}));  // one at a time
    EXPECT_TRUE(capture::VideoRecorder::Get().isRecording());
    EXPECT_FALSE(recorder->recordingHasSound());
    world->StepFor(0.5);
    const Recorded r = Stop();
    EXPECT_FALSE(capture::VideoRecorder::Get().isRecording());
    ASSERT_NE(r.path, "");
    EXPECT_EQ(std::filesystem::path(r.path).parent_path(), world->dataDir() / "Recordings");
    const auto streams = testkit::Probe(r.path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].width, 540);
    EXPECT_EQ(streams[0].height, 960);
    EXPECT_NEAR(streams[0].frames, 15, 1);

    cv::VideoCapture decoded(r.path, cv::CAP_FFMPEG);
    cv::Mat frame;
    ASSERT_TRUE(decoded.read(frame));
    EXPECT_GT(frame.at<cv::Vec3b>(100, 270)[2], 180);  // red on top
    EXPECT_GT(frame.at<cv::Vec3b>(860, 270)[0], 180);  // blue below
  }
}

TEST_F(Recording, TheMicrophoneIsHeardWhenTheSettingsAskForSound) {
  Make(1.0 / 30);
  recorder->SetMicrophone(&microphone);
  ASSERT_TRUE(recorder->StartRecording({540, 960, 12, 48000, 2}));
  EXPECT_TRUE(recorder->recordingHasSound());
  EXPECT_TRUE(microphone.isCapturing());
  world->StepFor(0.5);
  const Recorded withSound = Stop();
  EXPECT_FALSE(microphone.isCapturing());  // started for the recording, ended with it
  ASSERT_NE(withSound.path, "");
  const auto streams = testkit::Probe(withSound.path);
  ASSERT_EQ(streams.size(), 2u);
  const auto& audio = streams[0].type == "audio" ? streams[0] : streams[1];
  const auto& video = streams[0].type == "video" ? streams[0] : streams[1];
  EXPECT_EQ(audio.codec, "aac");
  EXPECT_EQ(audio.channels, 2);
  EXPECT_NEAR(audio.seconds, 0.5, 0.06);
  EXPECT_NEAR(video.frames, 6, 1);

  // No sound asked for, or a microphone at another rate: a silent video, and a new file.
  for (const capture::VideoSettings& settings :
       {capture::VideoSettings{540, 960, 12}, capture::VideoSettings{540, 960, 12, 44100, 2}}) {
    ASSERT_TRUE(recorder->StartMicrophone(10, 48000));
    ASSERT_TRUE(recorder->StartRecording(settings));
    EXPECT_FALSE(recorder->recordingHasSound());
    world->StepFor(0.25);
    const Recorded silent = Stop();
    ASSERT_NE(silent.path, "");
    EXPECT_NE(silent.path, withSound.path);
    const auto s = testkit::Probe(silent.path);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].type, "video");
    EXPECT_TRUE(microphone.isCapturing());  // the clip goes on until it is ended
    recorder->EndMicrophone();
    EXPECT_FALSE(microphone.isCapturing());
  }
  EXPECT_EQ(recorder->recordingsWritten(), 3);
}

TEST_F(Recording, FailuresAreReportedAndLogged) {
  Make(1.0 / 30);
  std::vector<std::string> errors;
  const int listener = engine::Debug::AddListener([&](engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Error) errors.push_back(text);
  });
  // The folder for recordings is taken by a file.
  { std::ofstream(world->dataDir() / "Recordings") << "in the way"; }
  EXPECT_FALSE(recorder->StartRecording({540, 960, 30}));
  EXPECT_FALSE(recorder->isRecording());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Recording could not be started"), std::string::npos);
  EXPECT_FALSE(recorder->StartRecording({0, 960, 30}));

  // A stop with no recording reports no file.
  const Recorded none = Stop();
  EXPECT_EQ(none.path, "");

  // Sound is asked for, but there is no microphone: a silent video still comes.
  std::filesystem::remove(world->dataDir() / "Recordings");
  ASSERT_TRUE(recorder->StartRecording({540, 960, 12, 48000, 2}));
  EXPECT_FALSE(recorder->recordingHasSound());
  EXPECT_FALSE(recorder->StartMicrophone(10, 48000));
  EXPECT_EQ(recorder->MicrophonePosition(), 0);
  world->Step(3);
  EXPECT_NE(Stop().path, "");
  engine::Debug::RemoveListener(listener);
}

TEST_F(Recording, MicrophoneClipPositionFollowsCapturedSamplesAndWraps) {
  Make(0.5);
  recorder->SetMicrophone(&microphone);
  EXPECT_FALSE(recorder->StartMicrophone(0, 1000));
  ASSERT_TRUE(recorder->StartMicrophone(10, 1000));
  world->Step(3);
  EXPECT_EQ(recorder->MicrophonePosition(), 1500);
  world->Step(20);  // ten more seconds: once around its 10-second clip
  EXPECT_EQ(recorder->MicrophonePosition(), 1500);
  recorder->EndMicrophone();
  EXPECT_EQ(recorder->MicrophonePosition(), 0);
}

TEST(Screenshot, TheJpegOfTheScreenDecodesAtTheScreensSize) {
  runtime::HeadlessScreen screen(540, 960);
  screen.Paint([](int x, int y, uint8_t rgb[3]) {
    rgb[0] = y >= 480 ? 230 : 20;  // red on top (rows count from the bottom)
    rgb[1] = uint8_t(x / 4);
    rgb[2] = y >= 480 ? 20 : 230;
  });
  const auto jpg = screen.EncodeToJPG(screen.ReadScreenPixels(0, 0, 540, 960), 100);
  const cv::Mat decoded = cv::imdecode(jpg, cv::IMREAD_COLOR);
  ASSERT_EQ(decoded.size(), cv::Size(540, 960));
  const cv::Vec3b top = decoded.at<cv::Vec3b>(10, 400), bottom = decoded.at<cv::Vec3b>(950, 400);
  EXPECT_NEAR(top[2], 230, 4);
  EXPECT_NEAR(top[1], 100, 4);
  EXPECT_NEAR(bottom[0], 230, 4);
}

}  // namespace
