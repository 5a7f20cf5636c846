// The companion executable's sound: every run mixes into the headless output, and
// `--audio-out` (or COMPANION_AUDIO_OUT) writes what was mixed when the run ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "e2e/companion_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;
using e2e::RunResult;

uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

class CompanionAudio : public e2e::CompanionRun {
 protected:
  void SetUp() override {
    // The whole seed, its notification popups included, as a real install meets it.
    withNotifications = true;
    StartServer();
  }

  // Half a second of the first scene, started with `env` before the command and `args` after it.
  RunResult Run(const std::string& env, const std::string& args) {
    return RunScriptWith("wait 0.5\n", {.args = args, .env = env});
  }
};

TEST_F(CompanionAudio, TheMixedSoundOfTheRunIsWrittenAsWav) {
  for (bool byVariable : {false, true}) {
    SCOPED_TRACE(byVariable ? "COMPANION_AUDIO_OUT" : "--audio-out");
    const fs::path wav = Folder() / (byVariable ? "variable.wav" : "option.wav");
    const RunResult run =
        byVariable ? Run("COMPANION_AUDIO_OUT=" + Quote(wav), "") : Run("", "--audio-out " + Quote(wav));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string bytes = e2e::ReadAll(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    EXPECT_EQ(U16(bytes, 22), 2);       // stereo
    EXPECT_EQ(U32(bytes, 24), 44100u);  // rate
    EXPECT_EQ(U16(bytes, 34), 16);      // bits
    const double seconds = U32(bytes, 40) / 4.0 / 44100.0;
    // The output consumed the frame clock of the run: at least up to its last trace record. The
    // scenario's wait counts real time, so on a loaded machine fewer frame seconds may fit in it.
    ASSERT_FALSE(run.trace.empty());
    const double lastFrameTime = run.trace.back().value("time", 0.0);
    EXPECT_GT(lastFrameTime, 0.0);
    EXPECT_GE(seconds, lastFrameTime - 1.0 / 60.0);
    EXPECT_LT(seconds, 60.0);
  }
}

TEST_F(CompanionAudio, AnUnwritableAudioFileIsAnError) {
  const RunResult run = Run("", "--audio-out " + Quote(Folder() / "no" / "such" / "folder" / "out.wav"));
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("cannot write the audio to"), std::string::npos) << run.err;
}

}  // namespace
