// The record button end to end on the headless devices: a short press is one JPEG screenshot,
// a long one a real MP4 video of the recording's length, and the faults around the limit, the
// current video's file and the microphone stay mended.
#include <fstream>

#include "app/capture/capture_names.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "tests/app/capture/capture_kit.h"
#include "tests/runtime/capture/probe.h"

namespace {

using capturetest::FilesIn;
namespace fs = std::filesystem;

// Presses the button through its click handlers, lets frame time run, and then reads what the
// press left: files in the world's data folder, the video's streams, gallery copies and shared
// items. The length of the press decides the outcome: released within the first second it gives a
// screenshot, held longer it gives a video that is one second shorter than the press. Build() must
// come before the first Hold(), since it creates the components. The final test needs no button
// and checks only how capture files are named.
class RecordButton : public capturetest::CaptureBench {};

std::string Head(const fs::path& file, size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  // Cut to what was really read, so a short or missing file gives a shorter string and not one
  // padded with zeros.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

TEST_F(RecordButton, AShortPressTakesOneScreenshotAndRecordsNothing) {
  Build();
  Hold(0.5);
  auto shots = FilesIn(tw.dataDir(), "Screenshot_");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(screenshots->sharedPath(), shots[0].string());
  EXPECT_TRUE(fs::path(screenshots->sharedPath()).is_absolute());
  // A JPEG file begins with these three bytes, so the content is checked and not just the
  // extension.
  EXPECT_EQ(Head(shots[0], 3), std::string("\xFF\xD8\xFF", 3));
  EXPECT_EQ(recorder.recordingsWritten(), 0);
  EXPECT_TRUE(videos->FilePath.empty());
  // The preview shows the captured picture at the screen's size.
  ASSERT_TRUE(previewImage->gameObject()->activeSelf());
  ASSERT_TRUE(previewImage->texture);
  EXPECT_EQ(previewImage->texture->width(), 48);
  EXPECT_EQ(previewImage->texture->height(), 64);
  // The screen's frame holds three bytes per pixel and the texture four, so the expected alpha is
  // 255. Comparing the first pixel of both also catches a picture stored upside down, provided the
  // corners differ.
  EXPECT_EQ(previewImage->texture->GetPixel(0, 0),
            (engine::Color32{screen.frame().pixels[0], screen.frame().pixels[1], screen.frame().pixels[2], 255}));
  // A copy in the application's album, and the device told of the file.
  ASSERT_EQ(share.saved().size(), 1u);
  // The gallery copy has to lie in a folder named after the album.
  EXPECT_EQ(fs::path(share.saved()[0]).parent_path().filename(), ScreenshotManager::AlbumName());
  ASSERT_EQ(share.captures().size(), 1u);
  EXPECT_EQ(share.captures()[0].kind, "screenshot");
}

TEST_F(RecordButton, TwoScreenshotsKeepOnlyTheSecondFileButBothGalleryCopies) {
  Build();
  Hold(0.3);
  // Copied before the second press, because sharedPath() then names the new file.
  const std::string first = screenshots->sharedPath();
  Hold(0.3);
  auto shots = FilesIn(tw.dataDir(), "Screenshot_");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].string(), screenshots->sharedPath());
  // Only the working file is replaced. The gallery copies belong to the user and must both
  // survive.
  EXPECT_FALSE(fs::exists(first));
  // Taken within the same second: the second name gets a counter instead of replacing the first copy.
  ASSERT_EQ(share.saved().size(), 2u);
  EXPECT_NE(share.saved()[0], share.saved()[1]);
  EXPECT_TRUE(fs::exists(share.saved()[0]));
  EXPECT_TRUE(fs::exists(share.saved()[1]));
}

TEST_F(RecordButton, ALongPressRecordsAboutHalfASecondOfVideoAndNoScreenshot) {
  Build();
  Hold(1.5);
  EXPECT_TRUE(FilesIn(tw.dataDir(), "Screenshot_").empty());
  ASSERT_EQ(finished, 1);
  ASSERT_FALSE(videos->FilePath.empty());
  EXPECT_EQ(haptics.vibrations(), 1);
  auto streams = testkit::Probe(videos->FilePath);
  ASSERT_FALSE(streams.empty()) << "ffprobe cannot read " << videos->FilePath;
  const auto& video = streams[0];
  EXPECT_EQ(video.type, "video");
  EXPECT_EQ(video.width, 48);
  EXPECT_EQ(video.height, 64);
  // Half a second times the frame rate, give or take one frame for where the start and stop fall.
  EXPECT_NEAR(video.frames, 0.5 * VideoRecorderDriver::kFrameRate, 1);
  // The microphone was allowed: the video has its sound.
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[1].type, "audio");
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(videos->fileName.rfind("Video_", 0), 0u);
  EXPECT_EQ(fs::path(videos->fileName).extension(), ".mp4");
}

TEST_F(RecordButton, ARefusedMicrophoneRecordsWithoutSoundInsteadOfWaiting) {
  // Takes back the grant that the bench gives in its constructor. The answer set next is what the
  // simulated device replies when the permission is asked for, so the recorder meets a refusal and
  // not a missing reply.
  androidServices.Revoke(android::Permission::RecordAudio);
  androidServices.SetAnswer(android::Permission::RecordAudio, android::PermissionAnswer::Denied);
  Build();
  Hold(1.5);
  ASSERT_EQ(finished, 1);
  auto streams = testkit::Probe(videos->FilePath);
  // A single stream shows that the sound track was left out altogether, not written empty.
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].type, "video");
  EXPECT_TRUE(Logged("Recording without sound: the microphone is not allowed"));
}

TEST_F(RecordButton, TheLimitStopsTheVideoAndTheLaterReleaseKeepsIt) {
  Build();
  button->lengthLimit = 3;
  button->HandleClickStart();
  tw.StepFor(1 + 3 + 0.2);  // the delay, the limit, and writing
  ASSERT_EQ(finished, 1);
  const std::string path = videos->FilePath;
  ASSERT_FALSE(path.empty());
  // The limit counts from the start of recording, so the video has the full 3 seconds and not 3
  // less the one-second delay. at(0) throws if the file could not be probed, which fails the test.
  EXPECT_NEAR(testkit::Probe(path).at(0).frames, 3 * VideoRecorderDriver::kFrameRate, 1);
  // By now the video is complete. The late release must not finish it a second time, delete it or
  // be taken for a short press that makes a screenshot.
  button->HandleClickEnd();  // the finger lifts long after
  tw.Step(3);
  EXPECT_EQ(videos->FilePath, path);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(FilesIn(tw.dataDir(), "Screenshot_").empty());
}

TEST_F(RecordButton, HidingTheControlsWhileAVideoStartsLeavesTheRecorderUsable) {
  androidServices.SetAnswer(android::Permission::RecordAudio, android::PermissionAnswer::Granted);
  Build();
  driver->StartRecording();  // waits a frame for the microphone's first samples
  ASSERT_TRUE(driver->busy());
  // Deactivated while the start is still waiting, which is the moment when busy could stay set for
  // good and block every later recording.
  driver->gameObject()->SetActive(false);
  tw.Step(3);
  EXPECT_FALSE(driver->busy());
  EXPECT_FALSE(recorder.isRecording());
  driver->gameObject()->SetActive(true);
  Hold(1.5);
  // Counts only the second attempt; the interrupted start must not report a finished video.
  EXPECT_EQ(finished, 1);
}

TEST_F(RecordButton, TheDefaultLimitIsOneHundredEightySecondsOfRecording) {
  Build();
  EXPECT_EQ(button->lengthLimit, 180);
  button->HandleClickStart();
  tw.StepFor(180.5);  // the recording began a second after the press
  // 180.5 s after the press only 179.5 s have been recorded. The next 0.7 s bring it to 180.2 s,
  // just past the limit, with some time to write the file.
  EXPECT_EQ(finished, 0);
  tw.StepFor(0.7);
  EXPECT_EQ(finished, 1);
}

TEST_F(RecordButton, ANewVideoReplacesTheLastOneAndSavingTheCurrentFileKeepsIt) {
  Build();
  Hold(1.3);
  // Kept as a copy, because FilePath names the second video after the next press.
  const std::string first = videos->FilePath;
  Hold(1.3);
  ASSERT_EQ(finished, 2);
  EXPECT_FALSE(fs::exists(first));
  ASSERT_TRUE(fs::exists(videos->FilePath));

  // Saves the very file the recorder still holds as current, so saving must copy it and leave the
  // source in place.
  videos->SaveVideo(videos->FilePath);
  EXPECT_TRUE(fs::exists(videos->FilePath));
  // Two videos were recorded but only one copy exists: unlike a screenshot, a video reaches the
  // gallery only through SaveVideo.
  ASSERT_EQ(share.saved().size(), 1u);
  EXPECT_EQ(fs::path(share.saved()[0]).filename(), videos->fileName);
  EXPECT_EQ(fs::file_size(share.saved()[0]), fs::file_size(videos->FilePath));
}

TEST_F(RecordButton, QuittingDeletesTheScreenshotAndTheVideo) {
  Build();
  Hold(0.3);
  Hold(1.3);
  // Both paths are read before quitting, so the checks do not depend on what the components still
  // hold afterwards.
  const std::string shot = screenshots->sharedPath(), video = videos->FilePath;
  ASSERT_TRUE(fs::exists(shot));
  ASSERT_TRUE(fs::exists(video));
  tw.world().RunQuit();
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_FALSE(fs::exists(video));
}

TEST_F(RecordButton, OnlyARealShareCountsForTheShareMission) {
  engine::Resources::RegisterText(
      "MissionListData",
      R"({"collectionData": [{"nameOfMission": "ShareAR", "missionStates": [{"stars": 1}, {"stars": 2}, {"stars": 3}]}]})");
  Build();
  // With no file yet, both calls must do nothing: no share sheet, and not even a stored zero for
  // the mission.
  screenshots->Share();  // nothing captured yet
  videos->Share();
  EXPECT_TRUE(share.shared().empty());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("ShareAR"));

  Hold(0.3);
  screenshots->Share();
  ASSERT_EQ(share.shared().size(), 1u);
  EXPECT_EQ(share.shared()[0].path, screenshots->sharedPath());
  EXPECT_EQ(share.shared()[0].text, "look");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ShareAR"), 1);

  // A file that went away cannot be shared and counts for nothing.
  fs::remove(screenshots->sharedPath());
  // sharedPath() may still name the deleted file, so a path alone is not enough for a share to
  // count.
  screenshots->Share();
  EXPECT_EQ(share.shared().size(), 1u);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ShareAR"), 1);

  Hold(1.3);
  videos->Share();
  ASSERT_EQ(share.shared().size(), 2u);
  EXPECT_EQ(share.shared()[1].path, videos->FilePath);
  // Screenshots and videos add to the same counter: one picture and one video make 2.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ShareAR"), 2);
}

TEST(CaptureNames, TheStampUsesTheTwelveHourClockAndRepeatsGetACounter) {
  testkit::TestWorld tw;
  struct Case {
    int hour, minute, second, day, month, year;
    const char* stamp;
  };
  // The cases sit on the edges of the clock: hour 0 and hour 12 both print 12, 14 prints 02 and 23
  // prints 11. The date follows as day, month and two-digit year.
  for (const Case& c :
       {Case{14, 5, 9, 3, 2, 2024, "02-05-09_03-02-24"}, Case{0, 0, 0, 1, 1, 2000, "12-00-00_01-01-00"},
        Case{12, 30, 59, 31, 12, 2099, "12-30-59_31-12-99"}, Case{23, 59, 1, 9, 10, 2026, "11-59-01_09-10-26"}}) {
    std::tm t{};
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_mday = c.day;
    // std::tm counts months from 0 and years from 1900, so February 2024 is stored as 1 and 124.
    t.tm_mon = c.month - 1;
    t.tm_year = c.year - 1900;
    EXPECT_EQ(capture_files::TimeStamp(t), c.stamp);
  }
  std::tm t{};
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_mday = 3;
  t.tm_mon = 1;
  t.tm_year = 124;
  EXPECT_EQ(capture_files::NextName("Screenshot_", ".jpg", t), "Screenshot_02-05-09_03-02-24.jpg");
  // The same prefix and time give a name already handed out, so the counter starts at _2 even
  // though no file was written.
  EXPECT_EQ(capture_files::NextName("Screenshot_", ".jpg", t), "Screenshot_02-05-09_03-02-24_2.jpg");
  // The same time in the afternoon names the same picture: the gallery's copy is kept.
  t.tm_hour = 2;
  // Hour 2 prints the same 02 as hour 14, since the stamp has no morning or afternoon mark. The
  // callback reports the plain name as taken, so the next free one ends in _2.
  EXPECT_EQ(capture_files::NextName("Video_", ".mp4", t,
                                    [](const std::string& name) { return name == "Video_02-05-09_03-02-24.mp4"; }),
            "Video_02-05-09_03-02-24_2.mp4");
}

}  // namespace
