// The companion executable taking captures on the AR view, signed in: a
// short hold of the record button writes one JPEG of the screen, a long one an MP4 of about the
// time held past the first second; both reach the gallery and the video is shared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/companion_run.h"
#include "tests/runtime/capture/probe.h"

namespace {

namespace fs = std::filesystem;
using e2e::json;
using e2e::RunResult;

constexpr const char* kButton = "Canvas/AR/Controls/RecordButton";
constexpr const char* kVideoButtons = "Canvas/AR/Controls/VideoPreview/Picture";

class CaptureEndToEnd : public e2e::CompanionRun {};

TEST_F(CaptureEndToEnd, HoldingTheRecordButtonTakesAScreenshotThenAVideoThatIsShared) {
  StartServer();
  const std::string script = std::string(e2e::kSignUp) +
                             "event Open_AR\n"
                             "until view AR\n"
                             "wait 0.5\n"
                             "hold " +
                             kButton +
                             " 0.5\n"
                             "until capture screenshot\n"
                             "wait 0.3\n"
                             "hold " +
                             kButton +
                             " 1.5\n"
                             "until capture video 10\n"
                             "wait 0.2\n"
                             "press " +
                             kVideoButtons +
                             "/Save\n"
                             "press " +
                             kVideoButtons +
                             "/Share\n"
                             "wait 0.3\n"
                             "quit\n";
  // Seeded, a frame is exactly 1/fps of the clock the recorder times its pictures by, so the
  // video's length does not depend on how busy the machine is.
  RunResult r = RunScript(script, "--seed 1");
  ASSERT_EQ(r.code, 0) << r.err;

  const std::vector<json> captures = e2e::All(r.trace, "capture");
  ASSERT_EQ(captures.size(), 2u) << r.traceText;
  const json& shot = captures[0];
  const json& video = captures[1];
  ASSERT_EQ(shot.value("name", ""), "screenshot");
  ASSERT_EQ(video.value("name", ""), "video");
  const fs::path shotFile = shot.value("file", ""), videoFile = video.value("file", "");
  EXPECT_TRUE(shotFile.is_absolute()) << shotFile;
  EXPECT_TRUE(videoFile.is_absolute()) << videoFile;
  // Both leave the application's folders when it quits; the gallery keeps its copies.
  EXPECT_FALSE(fs::exists(shotFile));
  EXPECT_FALSE(fs::exists(videoFile));

  const fs::path album = DataDir() / "Gallery" / "Companion";
  const auto jpeg = testkit::Probe(album / shotFile.filename());
  ASSERT_EQ(jpeg.size(), 1u) << "the gallery's screenshot does not decode";
  EXPECT_EQ(jpeg[0].codec, "mjpeg");
  EXPECT_EQ(jpeg[0].width, 1080);
  EXPECT_EQ(jpeg[0].height, 1920);

  std::vector<fs::path> videos;
  for (auto& entry : fs::directory_iterator(album))
    if (entry.path().extension() == ".mp4") videos.push_back(entry.path());
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].filename().string().rfind("Video_", 0), 0u);
  const auto streams = testkit::Probe(videos[0]);
  ASSERT_FALSE(streams.empty()) << "ffprobe cannot read " << videos[0];
  EXPECT_EQ(streams[0].type, "video");
  EXPECT_EQ(streams[0].width, 1080);
  EXPECT_EQ(streams[0].height, 1920);
  // Half a second at the recording's 12 pictures a second.
  EXPECT_NEAR(streams[0].frames, 6, 1);
  EXPECT_NEAR(streams[0].seconds, 0.5, 0.2);

  const json* shared = e2e::Find(r.trace, "share", videoFile.filename().string());
  ASSERT_NE(shared, nullptr) << r.traceText;
  EXPECT_EQ(shared->value("file", ""), videoFile.string());
  EXPECT_EQ(shared->value("text", ""), "Смотри, что у меня получилось!");
  // The share counts for the mission: its first state, and the popup that says so.
  const json* stage = nullptr;
  for (auto& record : r.trace)
    if (record.value("kind", "") == "prefs" && record.value("key", "") == "ShareAR") stage = &record;
  ASSERT_NE(stage, nullptr) << "ShareAR was not advanced";
  EXPECT_EQ(stage->value("value", json()).dump(), "1");
  EXPECT_TRUE(e2e::Has(r.trace, "popup", "MissionWin", "show"));
}

}  // namespace
