/*
 * Plays constant clips through the mixer and reads the level of the mixed output. Group parameters
 * are set in decibels by name and act on sources routed to a group, while volume and mute belong
 * to the source itself. Because a clip has one level throughout, its last sample is enough to tell
 * the gain. The mixer is found through the audio system in the world, so a world without one has
 * none.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio.h"
#include "platform/engine/game_object.h"
#include "tests/runtime/audio/audio_fixtures.h"

namespace {

using audiotest::AudioWorld;
using audiotest::ConstantClip;

// The level of the last frame mixed, -1..1.
double LastLevel(const runtime::HeadlessAudioOutput& out) { return out.samples().back() / 32767.0; }

TEST(AudioMixerTest, GroupLevelsInDecibels) {
  // The factor is 10^(db/20): -6.0206 gives 0.5 and 20 gives 10. Values are held to -80..20, so 35
  // also gives 10, and -80 means full silence and not a factor of 0.0001.
  struct Case {
    float db;
    double factor;
  } cases[] = {{-80, 0.0}, {-120, 0.0}, {0, 1.0}, {-6.0206f, 0.5}, {20, 10.0}, {35, 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.db);
    AudioWorld world;
    engine::AudioMixer* mixer = engine::FindAudioMixer();
    ASSERT_EQ(mixer, &world.system->mixer());
    auto groups = mixer->FindMatchingGroups("Sound");
    ASSERT_EQ(groups.size(), 1u);
    // Quiet enough that the largest gain, ten times, gives 0.5 and does not clip.
    auto* source = world.NewSource(ConstantClip(1.0, 44100, 1, 0.05f));
    source->set_outputAudioMixerGroup(groups[0]);
    ASSERT_TRUE(mixer->SetFloat("sound", c.db));
    world.tw.Step();
    source->Play();
    world.tw.Step(2);
    EXPECT_NEAR(LastLevel(*world.output), 0.05 * c.factor, 1e-3);
    // Over the whole output, so not even the first samples may leak through.
    if (c.factor == 0.0) { EXPECT_EQ(audiotest::Rms(world.output->samples()), 0.0); }
    // The other group is not touched.
    float background = 1;
    EXPECT_TRUE(mixer->GetFloat("background", background));
    EXPECT_EQ(background, 0.0f);
  }
}

TEST(AudioMixerTest, VolumeMuteAndUnroutedSources) {
  AudioWorld world;
  auto* mixer = engine::FindAudioMixer();
  mixer->SetFloat("background", -80);
  mixer->SetFloat("sound", -80);
  auto* source = world.NewSource(ConstantClip(2.0, 44100, 1, 0.2f));
  world.tw.Step();
  source->Play();
  world.tw.Step();
  EXPECT_NEAR(LastLevel(*world.output), 0.2, 1e-3);  // no group: the parameters do not apply
  source->set_volume(0.5f);
  world.tw.Step();
  EXPECT_NEAR(LastLevel(*world.output), 0.1, 1e-3);
  source->set_mute(true);
  world.tw.Step();
  EXPECT_EQ(LastLevel(*world.output), 0.0);
  // Muted, it still moves on.
  EXPECT_NEAR(source->time(), 3 / 60.0, 1e-9);
  // Volume is cut to 1 at most.
  source->set_volume(7);
  EXPECT_EQ(source->volume(), 1.0f);
}

TEST(AudioMixerTest, ParametersAreCheckedClampedAndAnnounced) {
  runtime::Mixer mixer;
  std::vector<std::pair<std::string, float>> changes;
  const int id = mixer.AddChangeListener([&](const std::string& p, float db) { changes.emplace_back(p, db); });
  EXPECT_FALSE(mixer.SetFloat("music", 0));
  // A value no call sets, to show that a failed GetFloat leaves its argument alone.
  float db = 5;
  EXPECT_FALSE(mixer.GetFloat("music", db));
  EXPECT_EQ(db, 5.0f);
  EXPECT_TRUE(mixer.SetFloat("sound", 20));
  EXPECT_TRUE(mixer.SetFloat("background", -200));
  EXPECT_TRUE(mixer.GetFloat("background", db));
  EXPECT_EQ(db, -80.0f);
  mixer.RemoveChangeListener(id);
  mixer.SetFloat("sound", 0);
  // Listeners get the value after clamping, so -200 arrives as -80. The refused "music" and the
  // change made after the removal are absent.
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, float>>{{"sound", 20.0f}, {"background", -80.0f}}));
  EXPECT_EQ(mixer.FindMatchingGroups("").size(), 3u);
  EXPECT_TRUE(mixer.FindMatchingGroups("Nothing").empty());
}

TEST(AudioMixerTest, NoListenerNoMixer) {
  // This world has no audio system, and the mixer belongs to one.
  testkit::TestWorld tw;
  tw.LoadEmptyScene();
  EXPECT_EQ(engine::FindAudioMixer(), nullptr);
  auto* source = engine::GameObject::Create("S")->AddComponent<engine::AudioSource>();
  source->set_clip(ConstantClip(1.0, 44100, 1, 0.1f));
  source->Play();
  tw.Step(10);
  EXPECT_TRUE(source->isPlaying());  // nothing hears it, nothing moves it
  EXPECT_EQ(source->time(), 0.0);
}

}  // namespace
