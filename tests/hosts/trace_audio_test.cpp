/*
 * Plays, pauses and seeks sounds in an AudioWorld and checks which records a Trace attached to its
 * audio system makes of them. The records also feed a ScenarioRunner, whose `until audio` lines
 * wait for a clip's name or an action. Attaching comes before the first sound, and detaching must
 * work even after the audio system is gone.
 */
#include <gtest/gtest.h>

#include "hosts/companion/scenario.h"
#include "hosts/companion/trace.h"
#include "tests/runtime/audio/audio_fixtures.h"

namespace {

using nlohmann::json;

std::vector<json> AudioRecords(const companion::Trace& trace) {
  std::vector<json> out;
  for (const auto& r : trace.records())
    if (r["kind"] == "audio") out.push_back(r);
  return out;
}

TEST(TraceAudioTest, RecordsEachChangeOfStateAndOfTheMixerNotEachFrame) {
  audiotest::AudioWorld world;
  companion::Trace trace{""};
  trace.AttachAudio(*world.system);
  auto* source = world.NewSource(audiotest::ConstantClip(0.5, 22050, 1, 0.1f, "Колобок"));
  world.tw.Step();
  source->Play();
  // 12 frames of 1/60 s make the 0.2 s expected at the pause.
  world.tw.Step(12);
  source->Pause();
  world.tw.Step(5);
  // A seek while paused is a record of its own; the five paused frames before it leave none.
  source->set_time(0.25);
  source->Play();
  // From 0.25 s the remaining 0.25 s take 15 frames, so 30 are enough to reach the end.
  world.tw.Step(30);  // plays out at 0.5 s
  engine::FindAudioMixer()->SetFloat("sound", -80);

  const auto records = AudioRecords(trace);
  ASSERT_EQ(records.size(), 6u);
  const char* actions[] = {"play", "pause", "seek", "play", "end", "mixer"};
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]["action"], actions[i]) << i;
  EXPECT_EQ(records[1]["clip"], "Колобок");
  EXPECT_NEAR(records[1]["position"].get<double>(), 0.2, 1e-9);
  EXPECT_NEAR(records[2]["position"].get<double>(), 0.25, 1e-9);
  EXPECT_EQ(records[4]["position"], records[4]["length"]);
  EXPECT_NEAR(records[4]["length"].get<double>(), 0.5, 1e-4);
  EXPECT_EQ(records[5]["parameter"], "sound");
  EXPECT_EQ(records[5]["db"], -80.0);

  trace.Detach();
  source->Play();
  EXPECT_EQ(AudioRecords(trace).size(), 6u);
}

TEST(TraceAudioTest, UntilWaitsForAClipByItsNameOrForAnAction) {
  audiotest::AudioWorld world;
  companion::Trace trace{""};
  trace.AttachAudio(*world.system);
  auto* source = world.NewSource(audiotest::ConstantClip(0.2, 22050, 1, 0.1f, "Колобок"));
  // The clock stays at 0, so no wait can run out of time and only records can end one.
  double now = 0;
  companion::ScenarioRunner runner(
      trace, [](const companion::Command&) { return std::string(); }, [&] { return now; });
  auto parsed = companion::ParseScenario("until audio Колобок 5\nuntil audio end 5\n");
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0];
  runner.Add(std::move(parsed.commands));

  EXPECT_TRUE(runner.Advance());
  EXPECT_TRUE(runner.pending());
  source->Play();  // "play" of the clip: the first line holds no longer, the second waits for an end
  EXPECT_TRUE(runner.Advance());
  EXPECT_TRUE(runner.pending());
  // 20 frames are about 0.33 s, longer than the 0.2 s clip, so its end is recorded.
  world.tw.Step(20);
  EXPECT_TRUE(runner.Advance());
  EXPECT_FALSE(runner.pending());
  EXPECT_FALSE(runner.failed());
}

TEST(TraceAudioTest, AnAudioSystemThatGoesAwayEndsTheRecording) {
  auto world = std::make_unique<audiotest::AudioWorld>();
  companion::Trace trace{""};
  trace.AttachAudio(*world->system);
  engine::Object::Destroy(world->system->gameObject());
  // Destroy takes effect with the frame, so the system is really gone only after this step.
  world->tw.Step();
  // Detaching must not reach the destroyed system (the sanitizer build sees it if it does).
  trace.Detach();
  world->system = nullptr;
  // The world goes before the trace here, the reverse of their order of declaration.
  world.reset();
}

}  // namespace
