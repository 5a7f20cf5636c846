// The companion executable's sound: every run mixes into the headless output, and
// `--audio-out` (or COMPANION_AUDIO_OUT) writes what was mixed when the run ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/server.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<char> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::vector<char>& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

class CompanionAudio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::random_device rd;
    _root = new fs::path(fs::temp_directory_path() / ("companion-audio-e2e-" + std::to_string(rd())));
    fs::create_directories(*_root);
    const std::string command = std::string(COMPANION_SOURCE_DIR "/devserver/seed/make-content ") +
                                Quote(*_root / "content") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the seed script failed";
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*_root, ignored);
    delete _root;
  }
  void SetUp() override {
    _folder = *_root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(_folder);
    devserver::ServerOptions o;
    o.dataDir = _folder / "server";
    o.contentDir = *_root / "content";
    o.passwordIterations = 1000;
    _server = std::make_unique<devserver::Server>(o);
    _server->Start();
    std::ofstream(_folder / "app.json") << _server->AppConfig().dump();
    std::ofstream(_folder / "scenario.txt") << "wait 0.5\n";
  }
  void TearDown() override { _server->Stop(); }

  // The exit code; standard error in `err`.
  int Run(const std::string& prefix, const std::string& extra, std::string& err) {
    const fs::path errFile = _folder / "stderr.txt";
    const std::string command = prefix + "timeout -s KILL 90 " + Quote(COMPANION_EXE) + " --config " +
                                Quote(_folder / "app.json") + " --data-dir " + Quote(_folder / "data") +
                                " --fps 120 --script " + Quote(_folder / "scenario.txt") + " " + extra +
                                " >/dev/null 2>" + Quote(errFile);
    const int status = std::system(command.c_str());
    const auto text = ReadAll(errFile);
    err.assign(text.begin(), text.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static inline fs::path* _root = nullptr;
  fs::path _folder;
  std::unique_ptr<devserver::Server> _server;
};

TEST_F(CompanionAudio, TheMixedSoundOfTheRunIsWrittenAsWav) {
  for (bool byVariable : {false, true}) {
    SCOPED_TRACE(byVariable ? "COMPANION_AUDIO_OUT" : "--audio-out");
    const fs::path wav = _folder / (byVariable ? "variable.wav" : "option.wav");
    std::string err;
    const int code = byVariable ? Run("COMPANION_AUDIO_OUT=" + Quote(wav) + " ", "", err)
                                : Run("", "--audio-out " + Quote(wav), err);
    ASSERT_EQ(code, 0) << err;
    const auto bytes = ReadAll(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    EXPECT_EQ(U16(bytes, 22), 2);       // stereo
    EXPECT_EQ(U32(bytes, 24), 44100u);  // rate
    EXPECT_EQ(U16(bytes, 34), 16);      // bits
    const double seconds = U32(bytes, 40) / 4.0 / 44100.0;
    // The output consumed the frame clock of the run: at least the scenario's wait.
    EXPECT_GE(seconds, 0.45);
    EXPECT_LT(seconds, 60.0);
  }
}

TEST_F(CompanionAudio, AnUnwritableAudioFileIsAnError) {
  std::string err;
  EXPECT_EQ(Run("", "--audio-out " + Quote(_folder / "no" / "such" / "folder" / "out.wav"), err), 2);
  EXPECT_NE(err.find("cannot write the audio to"), std::string::npos) << err;
}

}  // namespace
