/*
 * Builds the sounds and the world that the audio tests share. Tones are computed as 16-bit PCM,
 * written as WAV and turned into MP3 by the external program lame, while constant clips are made
 * directly in memory. AudioWorld joins a test world to an audio system that mixes into a headless
 * output, whose samples tests can read back and measure.
 */
#include "tests/runtime/audio/audio_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "runtime/audio/wav_file.h"

namespace audiotest {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "companion-audio-XXXXXX").string();
  // mkdtemp replaces the six X in place and creates the folder, so the pattern must be a writable
  // string.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  _path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::filesystem::remove_all(_path, ec);
}

std::filesystem::path EncodeToneMp3(const std::filesystem::path& folder, const std::string& name, const Tone& tone) {
  const auto frames = static_cast<size_t>(std::llround(tone.seconds * tone.rate));
  std::vector<int16_t> pcm(frames * tone.channels);
  for (size_t i = 0; i < frames; ++i) {
    const double v = tone.amplitude * std::sin(2 * std::numbers::pi * tone.hz * double(i) / tone.rate);
    // Samples are interleaved: with two channels, frame 3 fills places 6 and 7.
    for (int c = 0; c < tone.channels; ++c) pcm[i * tone.channels + c] = runtime::FloatToPcm16(static_cast<float>(v));
  }
  const auto wav = folder / (name + ".wav");
  const auto mp3 = folder / (name + ".mp3");
  std::string error;
  EXPECT_TRUE(runtime::WriteWavFile(wav, {tone.rate, tone.channels, pcm}, error)) << error;
  // Mono is encoded at 64 kbit/s and joint stereo at 128. The rate is passed in kHz, 22050 as
  // 22.05, so that lame keeps it and does not choose another for the bit rate.
  const std::string command = std::string("lame --quiet ") + (tone.channels == 1 ? "-m m -b 64 " : "-m j -b 128 ") +
                              "--resample " + std::to_string(tone.rate / 1000.0) + " '" + wav.string() + "' '" +
                              mp3.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "lame could not encode the fixture: " << command;
  return mp3;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<engine::AudioClip> ConstantClip(double seconds, int rate, int channels, float value, std::string name) {
  const auto frames = static_cast<size_t>(std::llround(seconds * rate));
  return engine::AudioClip::Create(std::move(name), channels, rate,
                                   std::vector<int16_t>(frames * channels, runtime::FloatToPcm16(value)));
}

double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  to = std::min(to, samples.size());
  // An empty range, or one that begins past the end, gives 0 and avoids a division by zero. The
  // bounds count samples and not frames, so a stereo frame takes two.
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
  return std::sqrt(sum / double(to - from));
}

AudioWorld::AudioWorld(double frameSeconds, int outputRate) : tw(frameSeconds) {
  tw.LoadEmptyScene("Audio");
  auto* go = engine::GameObject::Create("AudioListener");
  // Keeps the audio system alive when a test loads another scene.
  engine::DontDestroyOnLoad(go);
  system = go->AddComponent<runtime::AudioSystem>();
  auto out = std::make_unique<runtime::HeadlessAudioOutput>(outputRate);
  // The pointer is taken before the move, because the system owns the output from then on.
  output = out.get();
  system->SetOutput(std::move(out));
}

engine::AudioSource* AudioWorld::NewSource(std::shared_ptr<engine::AudioClip> clip, const std::string& name) {
  auto* source = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
  source->set_clip(std::move(clip));
  return source;
}

}  // namespace audiotest
