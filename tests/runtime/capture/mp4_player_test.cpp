// The video player: a recorded file's pictures come into the texture at their times, seeking
// back and forth shows the right picture, the end is announced once, and a bad file is refused.
#include "runtime/capture/mp4_player.h"

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/capture/mp4_writer.h"
#include "tests/support/media/red_then_blue_video.h"
#include "tests/support/world/test_world.h"

namespace {

namespace fs = std::filesystem;

// The red-then-blue second in a file of the folder.
fs::path WriteRedThenBlue(const fs::path& folder) {
  const fs::path file = folder / "colours.mp4";
  runtime::Mp4Writer writer;
  testkit::WriteRedThenBlue(writer, file);
  return file;
}

using testkit::Blue;
using testkit::Red;

TEST(Mp4Player, PlaysSeeksAndEndsOnTheFrameClock) {
  testkit::TestWorld tw(0.05);
  const fs::path file = WriteRedThenBlue(tw.dataDir());
  runtime::Mp4Player player(tw.world());
  int ends = 0;
  player.SetLoopPointReached([&] { ++ends; });
  player.SetUrl("file://" + file.string());
  std::optional<bool> prepared;
  player.Prepare([&](bool ok) { prepared = ok; });
  EXPECT_FALSE(prepared.has_value());  // answered later, on the main thread
  tw.Step();
  ASSERT_EQ(prepared, true);
  ASSERT_TRUE(player.texture());
  EXPECT_EQ(player.texture()->width(), 32);  // no target: the video's own size
  EXPECT_TRUE(Red(*player.texture()));
  EXPECT_NEAR(player.length(), 1.0, 0.15);

  player.Play();
  tw.StepFor(0.7);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(Blue(*player.texture()));
  tw.StepFor(0.5);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(ends, 1);

  player.SetTime(0.1);
  EXPECT_TRUE(Red(*player.texture()));
  player.SetTime(0.8);
  EXPECT_TRUE(Blue(*player.texture()));
  player.Stop();
  EXPECT_EQ(player.time(), 0);
  EXPECT_TRUE(Red(*player.texture()));
}

TEST(Mp4Player, AFileThatIsNoVideoIsNotPrepared) {
  testkit::TestWorld tw;
  const fs::path file = tw.dataDir() / "not-a-video.mp4";
  std::ofstream(file) << "plain text";
  runtime::Mp4Player player(tw.world());
  player.SetUrl(file.string());
  std::optional<bool> prepared;
  player.Prepare([&](bool ok) { prepared = ok; });
  tw.Step();
  EXPECT_EQ(prepared, false);
  EXPECT_FALSE(player.isPrepared());
  player.Play();
  EXPECT_FALSE(player.isPlaying());
}

}  // namespace
