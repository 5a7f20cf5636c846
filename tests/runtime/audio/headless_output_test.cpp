/*
 * These tests check how the headless output turns elapsed time into whole audio frames, counts and
 * keeps what is written, and saves it as a WAV file. The caller asks FramesDue for a span of time
 * and then writes that many stereo frames; the fraction left over is carried into the next call.
 * The WAV tests read the file back and also cover paths and contents that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "runtime/audio/headless_audio_output.h"
#include "runtime/audio/mp3_decoder.h"
#include "runtime/audio/wav_file.h"
#include "runtime/core/clocks.h"
#include "tests/runtime/audio/audio_fixtures.h"

namespace {

TEST(HeadlessAudioOutputTest, ConsumesTheFrameClockWithoutDrift) {
  // The test clock keeps time in nanoseconds, so "1/60 s" is 16 666 667 ns: the frames due are
  // exactly those of the clock's own total, however many frames pass.
  struct Case {
    double dt;
    int rate;
    int frames;
  } cases[] = {
      {1.0 / 60.0, 44100, 60}, {1.0 / 60.0, 44100, 216000},  // a second, and an hour at 60 fps
      {0.001, 44100, 1000},                                  // 44.1 frames each: fractions carried
      {1.0 / 30.0, 22050, 9},  {1.0 / 60.0, 48000, 7},      {0.0, 48000, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " s at " << c.rate << ", " << c.frames << " frames");
    runtime::ManualClock clock(c.dt);
    runtime::HeadlessAudioOutput out(c.rate);
    int64_t total = 0;
    for (int i = 0; i < c.frames; ++i) {
      const double before = clock.Now();
      clock.WaitNextFrame();
      total += out.FramesDue(clock.Now() - before);
    }
    const auto nanos = static_cast<__int128>(std::llround(c.dt * 1e9));
    // The division drops the unfinished frame. Nine steps of 33333333 ns at 22050 Hz make
    // 6614.99993 frames, so 6614 are due and not 6615. The hour at 60 fps gives 158760003, three
    // more than 3600 * 44100, from the rounded-up nanoseconds.
    EXPECT_EQ(total, static_cast<int64_t>(nanos * c.frames * c.rate / 1'000'000'000));
  }
  // A fresh output, so no fraction carried from earlier calls can change the counts.
  runtime::HeadlessAudioOutput out(44100);
  EXPECT_EQ(out.FramesDue(0.5), 22050);
  // Time that runs backwards asks for no frames.
  EXPECT_EQ(out.FramesDue(-1), 0);
}

TEST(HeadlessAudioOutputTest, AnOutputThatKeepsNothingStillCountsWhatItConsumed) {
  runtime::HeadlessAudioOutput out(44100, false);
  const std::vector<float> block(2 * 735, 0.25f);
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(out.FramesDue(1.0 / 60.0), 735);
    out.Write(block);
  }
  // 60 blocks of 735 frames; the count does not depend on the values being kept.
  EXPECT_EQ(out.frames(), 44100);
  EXPECT_TRUE(out.samples().empty());
}

TEST(HeadlessAudioOutputTest, WritesWhatItMixedAsWav) {
  audiotest::TempFolder folder;
  auto decoding = runtime::DecodeMp3File(
      audiotest::EncodeToneMp3(folder.path(), "tone", {.seconds = 1.5, .rate = 22050, .channels = 1}), "tone");
  ASSERT_TRUE(decoding.clip) << decoding.error;

  audiotest::AudioWorld world;
  auto* source = world.NewSource(decoding.clip);
  world.tw.Step();
  // The step before Play has already written silence, and the later offsets into the file must
  // include it.
  const int64_t silentBefore = world.output->frames();
  source->Play();
  world.tw.Step(120);  // 2 s: the clip ends half a second before
  ASSERT_TRUE(source->hasEnded());

  std::string error;
  const auto path = folder.path() / "mix.wav";
  ASSERT_TRUE(world.output->WriteWav(path, error)) << error;
  auto wav = runtime::ReadWavFile(path);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->sampleRate, 44100);
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->samples, world.output->samples());
  EXPECT_NEAR(wav->seconds(), 2.0 + double(silentBefore) / 44100, 1e-9);
  // The tone where it played (amplitude 0.5: RMS 0.354), silence after it ended.
  const size_t start = 2 * silentBefore;
  // The length is cut to whole frames before doubling, so the index stays on a left-hand value.
  const size_t toneEnd = start + 2 * size_t(decoding.clip->length() * 44100);
  // 4410 values are 2205 frames, or 50 ms, left out at both ends so that the edges of the tone do
  // not lower the level.
  EXPECT_NEAR(audiotest::Rms(wav->samples, start + 4410, toneEnd - 4410), 0.354, 0.03);
  // One frame further on, since the clip's end may fall inside the frame that was cut off above.
  EXPECT_EQ(audiotest::Rms(wav->samples, toneEnd + 2), 0.0);
  // Replaced whole: no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);  // tone.wav, tone.mp3, mix.wav
}

TEST(WavFileTest, RefusesWhatIsNotPcmWav) {
  audiotest::TempFolder folder;
  const auto path = folder.path() / "x.wav";
  std::string error;
  // The parent folder does not exist, so the write must fail and say why.
  EXPECT_FALSE(runtime::WriteWavFile(folder.path() / "none" / "x.wav", {44100, 2, {}}, error));
  EXPECT_FALSE(error.empty());
  // The RIFF and WAVE marks are in their places, but no format or sound data follows. The
  // temporary stream closes at the end of this statement, so the read below sees the full text.
  std::ofstream(path) << "RIFF....WAVEjunk";
  EXPECT_FALSE(runtime::ReadWavFile(path));
  EXPECT_FALSE(runtime::ReadWavFile(folder.path() / "missing.wav"));
}

}  // namespace
