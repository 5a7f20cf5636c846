/*
 * These tests drive a source through a world that advances in fixed frames and check the position
 * it reports, the events it raises and the values that reach the output. With the default world
 * one step is 1/60 s, or 735 output frames of two values each, and the expected numbers below are
 * built from that. The fixture listens to the system and keeps the events in order, so a test can
 * compare the whole sequence afterwards. Most clips hold one constant level, which makes a gap, a
 * leftover sound or a wrong sum show up as a plain number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio.h"
#include "platform/engine/game_object.h"
#include "tests/runtime/audio/audio_fixtures.h"

namespace {

using audiotest::AudioWorld;
using audiotest::ConstantClip;
using engine::AudioAction;

struct Recorded {
  std::string clip;
  AudioAction action;
  double position;
  double length;
};

class AudioSourceTest : public ::testing::Test {
 protected:
  // The listener captures this, so it must be removed before the members go: the destructor body
  // does that while events and world are still alive.
  AudioSourceTest() {
    _sub = world.system->AddSourceListener([this](const engine::AudioSourceEvent& e) {
      events.push_back({e.clip, e.action, e.position, e.length});
    });
  }
  ~AudioSourceTest() override { world.system->RemoveSourceListener(_sub); }

  long Count(AudioAction action) const {
    return std::count_if(events.begin(), events.end(), [&](const Recorded& e) { return e.action == action; });
  }
  std::vector<AudioAction> Actions() const {
    std::vector<AudioAction> out;
    for (auto& e : events) out.push_back(e.action);
    return out;
  }

  AudioWorld world;
  std::vector<Recorded> events;

 private:
  int _sub = 0;
};

TEST_F(AudioSourceTest, PositionFollowsTheFrameClockExactly) {
  // 22.05 kHz speech into a 44.1 kHz output: half a clip sample per output frame.
  auto* source = world.NewSource(ConstantClip(5.0, 22050, 1, 0.1f));
  world.tw.Step();
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  const int64_t before = world.output->frames();
  for (int n = 1; n <= 120; ++n) {
    world.tw.Step();
    // An odd frame ends on half a clip sample: 735 / 2 = 367.5. Half a sample is about 23
    // microseconds, far above the tolerance, so the position has to keep its fraction and not snap
    // to whole samples.
    ASSERT_NEAR(source->time(), n / 60.0, 1e-6) << "after " << n << " frames";
  }
  EXPECT_EQ(world.output->frames() - before, 120 * 735);
}

TEST(AudioClockTest, RatesThatDoNotDivideDoNotDrift) {
  // Each output frame advances the clip by 22050 / 48000 = 0.459375 samples. Over 1200 steps that
  // is 960000 output frames and 441000 clip samples, and both counts must come out exact.
  AudioWorld odd(1.0 / 60.0, 48000);
  auto* source = odd.NewSource(ConstantClip(30.0, 22050, 1, 0.1f));
  odd.tw.Step();
  source->Play();
  const int64_t before = odd.output->frames();
  odd.tw.Step(1200);  // 20 s
  EXPECT_EQ(odd.output->frames() - before, 20 * 48000);
  EXPECT_NEAR(source->time(), 20.0, 1e-6);
  EXPECT_EQ(source->timeSamples(), 20 * 22050);
}

TEST_F(AudioSourceTest, PauseHoldsSeekMovesStopRewinds) {
  auto* source = world.NewSource(ConstantClip(5.0, 44100, 2, 0.1f, "tale"));
  world.tw.Step();
  source->Play();
  world.tw.Step(30);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  // The silence check below starts at value 2 * 31 * 735: one step before Play and 30 while
  // playing, two values a frame. What follows is the paused stretch.
  world.tw.Step(30);
  EXPECT_NEAR(source->time(), 0.5, 1e-9);
  // The paused source is silent while the output goes on.
  EXPECT_EQ(audiotest::Rms(world.output->samples(), 2 * 31 * 735), 0.0);

  source->UnPause();
  world.tw.Step(30);
  EXPECT_NEAR(source->time(), 1.0, 1e-9);

  source->set_time(3.0);
  EXPECT_NEAR(source->time(), 3.0, 1e-9);
  world.tw.Step(6);
  EXPECT_NEAR(source->time(), 3.1, 1e-9);
  // A negative time is clamped to the start, and it still counts as a seek in the event list
  // below.
  source->set_time(-2);
  EXPECT_EQ(source->time(), 0.0);

  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0);
  source->Play();
  world.tw.Step(3);
  EXPECT_NEAR(source->time(), 0.05, 1e-9);

  using A = AudioAction;
  // UnPause is reported as a second Play; there is no action of its own for it in this sequence.
  EXPECT_EQ(Actions(), (std::vector<A>{A::Play, A::Pause, A::Play, A::Seek, A::Seek, A::Stop, A::Play}));
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[1].clip, "tale");
  EXPECT_NEAR(events[1].position, 0.5, 1e-9);
  EXPECT_NEAR(events[3].position, 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(events[1].length, 5.0);
}

TEST_F(AudioSourceTest, AClipPlayedOutEndsOnceAtItsLength) {
  // 0.31 s does not end on a frame boundary.
  auto clip = ConstantClip(0.31, 22050, 1, 0.1f, "short");
  auto* source = world.NewSource(clip);
  world.tw.Step();
  source->Play();
  // 0.31 s is 18.6 steps, so the source still plays after 18 and runs out partway through the
  // 19th.
  world.tw.Step(18);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(source->hasEnded());
  world.tw.Step(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->hasEnded());
  // What the player divides by: a clip played out is at exactly its whole length.
  EXPECT_EQ(source->time() / clip->length(), 1.0);
  // Further steps must not announce the end again.
  world.tw.Step(10);
  EXPECT_EQ(Count(AudioAction::End), 1);
  ASSERT_EQ(events.back().action, AudioAction::End);
  EXPECT_EQ(events.back().position, events.back().length);

  // Played again, it starts over.
  source->Play();
  world.tw.Step(6);
  EXPECT_NEAR(source->time(), 0.1, 1e-9);
  EXPECT_FALSE(source->hasEnded());
}

TEST_F(AudioSourceTest, SeekingToTheEndEndsAPlayingSource) {
  auto* source = world.NewSource(ConstantClip(2.0, 44100, 1, 0.1f));
  world.tw.Step();
  source->Play();
  // A seek alone is not expected to end the source here; the end is checked after the step that
  // follows.
  source->set_time(2.0);
  world.tw.Step();
  EXPECT_TRUE(source->hasEnded());
  EXPECT_EQ(source->time(), 2.0);
}

TEST_F(AudioSourceTest, ALoopWrapsAndNeverEnds) {
  auto clip = ConstantClip(0.25, 22050, 1, 0.1f);
  auto* source = world.NewSource(clip);
  source->set_loop(true);
  world.tw.Step();
  source->Play();
  world.tw.Step(70);  // 1.1666 s: four and two-thirds loops
  EXPECT_TRUE(source->isPlaying());
  // A clip of 0.25 s at 22050 Hz would need 5512.5 samples, so its real length differs slightly.
  // Four wraps would turn that half sample into about 91 microseconds of error, which is why the
  // clip's own length is used.
  EXPECT_NEAR(source->time(), std::fmod(70 / 60.0, clip->length()), 1e-6);
  EXPECT_EQ(Count(AudioAction::End), 0);
  // Sound all along: no gap at the wraps.
  const auto& s = world.output->samples();
  // The first 2 * 735 values belong to the step before Play and are rightly silent.
  for (size_t i = 2 * 735; i < s.size(); ++i) ASSERT_NE(s[i], 0) << "silent at value " << i;
}

TEST_F(AudioSourceTest, ASourceWithoutAClipDoesNotPlay) {
  auto* source = world.NewSource(nullptr);
  source->Play();
  world.tw.Step(5);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0);
  // Play without a clip is no event either, so listeners never see a start that has no end.
  EXPECT_TRUE(events.empty());
}

TEST_F(AudioSourceTest, ChangingTheClipOrDisablingStops) {
  auto* source = world.NewSource(ConstantClip(2.0, 44100, 1, 0.1f));
  world.tw.Step();
  source->Play();
  world.tw.Step(10);
  // A new clip stops the source and rewinds it at once, without a step in between; it has to be
  // played again.
  source->set_clip(ConstantClip(1.0, 44100, 1, 0.1f));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0);
  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ADestroyedSourceLeavesTheMix) {
  auto* source = world.NewSource(ConstantClip(2.0, 44100, 1, 0.5f));
  world.tw.Step();
  source->Play();
  world.tw.Step(2);
  engine::Object::Destroy(source->gameObject());
  world.tw.Step(3);  // destroyed at the end of the first of them
  // Only the last step is measured, because the source may still sound in the step during which it
  // is destroyed.
  const size_t after = world.output->samples().size() - 2 * 735;
  EXPECT_EQ(audiotest::Rms(world.output->samples(), after), 0.0);
}

TEST_F(AudioSourceTest, TwoSourcesAreSummed) {
  auto* a = world.NewSource(ConstantClip(1.0, 44100, 1, 0.1f), "A");
  auto* b = world.NewSource(ConstantClip(1.0, 22050, 2, 0.2f), "B");
  world.tw.Step();
  a->Play();
  b->Play();
  world.tw.Step(2);
  // The last value is a right-hand one. The mono source reaches it at its full 0.1 and the stereo
  // one adds 0.2; dividing by 32767 turns the 16-bit value back into a level.
  EXPECT_NEAR(world.output->samples().back() / 32767.0, 0.3, 1e-3);
}

TEST_F(AudioSourceTest, ResamplesByInterpolationAndKeepsTheSides) {
  std::vector<int16_t> ramp(2000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(8 * i);
  std::vector<int16_t> sides(2 * 2000);
  for (size_t i = 0; i < 2000; ++i) {
    sides[2 * i] = 8000;
    // The product wraps as an unsigned number and the cast brings back the negative value. The
    // lowest is -16 * 1999 = -31984, which still fits 16 bits.
    sides[2 * i + 1] = static_cast<int16_t>(-16 * i);
  }
  auto* mono = world.NewSource(engine::AudioClip::Create("ramp", 1, 22050, ramp));
  world.tw.Step();
  const size_t start = world.output->samples().size();
  mono->Play();
  world.tw.Step(2);  // the second frame starts halfway between two samples
  // This has to be a reference to the growing output: the later parts of the test read values
  // through it that are added after this line.
  const auto& out = world.output->samples();
  ASSERT_EQ(out.size() - start, 2u * 1470);
  // Output frame k reads the clip at k / 2: halfway frames lie between two samples.
  for (size_t k = 0; k < 1470; ++k) {
    // Frame 3 reads the clip at 1.5, between 8 and 16, and must give 12. Taking the nearest sample
    // would be off by 4 and fail.
    ASSERT_NEAR(out[start + 2 * k], 4.0 * k, 1.0) << k;
    ASSERT_EQ(out[start + 2 * k], out[start + 2 * k + 1]) << k;
  }
  mono->Stop();

  auto* stereo = world.NewSource(engine::AudioClip::Create("sides", 2, 22050, sides));
  // Taken after the mono source has stopped, so that only the stereo one is heard from here on.
  const size_t from = world.output->samples().size();
  stereo->Play();
  world.tw.Step();
  for (size_t k = 0; k < 735; ++k) {
    ASSERT_NEAR(out[from + 2 * k], 8000, 1.0) << k;
    ASSERT_NEAR(out[from + 2 * k + 1], -8.0 * k, 1.0) << k;
  }
  stereo->Stop();

  // Of more channels, the first two are heard.
  std::vector<int16_t> three;
  for (int i = 0; i < 1000; ++i) three.insert(three.end(), {1000, -2000, 3000});
  auto* surround = world.NewSource(engine::AudioClip::Create("three", 3, 44100, three));
  const size_t at = world.output->samples().size();
  surround->Play();
  world.tw.Step();
  // Offsets 100 and 101 are the left and right values of output frame 50. The third channel's 3000
  // must not be mixed into either.
  EXPECT_NEAR(out[at + 100], 1000, 1.0);
  EXPECT_NEAR(out[at + 101], -2000, 1.0);
}

}  // namespace
