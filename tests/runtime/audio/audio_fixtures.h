#pragma once
// Sound fixtures made at test time: tones written as WAV and encoded to MP3 with lame, clips
// of a constant level, and a world whose audio listener mixes into a headless output.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "runtime/audio/audio_system.h"
#include "runtime/audio/headless_audio_output.h"
#include "tests/support/world/test_world.h"

namespace audiotest {

// A folder of its own, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

struct Tone {
  double seconds = 1.0;
  int rate = 44100;
  int channels = 1;
  double hz = 440.0;
  double amplitude = 0.5;
};

// A sine tone as MP3 in `folder` (lame, constant bit rate); fails the test when lame cannot run.
std::filesystem::path EncodeToneMp3(const std::filesystem::path& folder, const std::string& name, const Tone& tone);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// A clip whose every sample is `value` (-1..1) on every channel.
std::shared_ptr<engine::AudioClip> ConstantClip(double seconds, int rate, int channels, float value,
                                                std::string name = "constant");

// Root mean square of interleaved 16-bit samples, as -1..1.
double Rms(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX);

// A test world with an empty scene and a surviving object carrying the audio system with a
// headless output.
class AudioWorld {
 public:
  explicit AudioWorld(double frameSeconds = 1.0 / 60.0, int outputRate = 44100);
  testkit::TestWorld tw;
  runtime::AudioSystem* system = nullptr;
  runtime::HeadlessAudioOutput* output = nullptr;

  // A new object with a source on it.
  engine::AudioSource* NewSource(std::shared_ptr<engine::AudioClip> clip, const std::string& name = "Source");
};

}  // namespace audiotest
