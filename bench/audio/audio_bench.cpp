// One minute of speech-like MP3 (mono, 22.05 kHz, 48 kbit/s, as the seed tales are made),
// decoded into a clip and mixed through the audio system into a 44.1 kHz stereo output, against
// decoding the same bytes with libmpg123 alone.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench/support/ratio_table.h"
#include "platform/audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "runtime/audio/audio_system.h"
#include "runtime/audio/mp3_decoder.h"
#include "runtime/audio/wav_file.h"
#include "tests/support/world/test_world.h"

namespace {

// Synthesises a minute of speech-like sound, encodes it once with the lame command line tool, and
// times two ways of turning the resulting bytes back into samples. One benchmark decodes through
// the runtime's MP3 decoder and mixes the clip through an AudioSystem into an output that discards
// it. The other feeds the same bytes to libmpg123 from memory. Both fetch the bytes before their
// timed loop, so synthesis and encoding are never measured.
constexpr int kRate = 22050;
constexpr int kSeconds = 60;

// A voice-like signal (a wandering pitch with harmonics, in syllables) so the encoder has work.
const std::vector<uint8_t>& MinuteOfMp3() {
  // The lambda runs on the first call only; later calls return a reference to the same bytes,
  // which live until the process ends.
  static const std::vector<uint8_t> bytes = [] {
    std::vector<int16_t> pcm(kRate * kSeconds);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    double phase = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
      const double t = double(i) / kRate;
      const double pitch = 140 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t);
      // The pitch changes from sample to sample, so the phase is accumulated rather than computed
      // from t. At 140 Hz each sample adds 140/22050 of a turn, about 0.04 radians.
      phase += 2 * std::numbers::pi * pitch / kRate;
      const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.1 * t);
      // The harmonics sum to at most 0.7 and the noise adds 0.05, so the signal stays within ±0.75
      // and inside full scale.
      const double v = envelope * (0.4 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
      pcm[i] = runtime::FloatToPcm16(static_cast<float>(v + noise(random)));
    }
    // The process id keeps two runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("companion-bench-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    if (!runtime::WriteWavFile(dir / "minute.wav", {kRate, 1, pcm}, error)) throw std::runtime_error(error);
    const std::string command =
        "lame --quiet -m m -b 48 '" + (dir / "minute.wav").string() + "' '" + (dir / "minute.mp3").string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("lame failed: " + command);
    std::ifstream in(dir / "minute.mp3", std::ios::binary);
    std::vector<uint8_t> out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    return out;
  }();
  return bytes;
}

// Takes what it is given and drops it, as fast as it can.
class DiscardingOutput final : public runtime::IAudioOutput {
 public:
  // Twice the clip's 22050 Hz, so the mix has to convert the rate as well as copy samples.
  int sampleRate() const override { return 44100; }
  int64_t FramesDue(double seconds) override { return static_cast<int64_t>(seconds * 44100); }
  void Write(std::span<const float> frames) override { benchmark::DoNotOptimize(frames.data()); }
};

void BM_DecodeAndMixMinute(benchmark::State& state) {
  const auto& mp3 = MinuteOfMp3();
  testkit::TestWorld tw;
  tw.LoadEmptyScene("Bench");
  auto* system = engine::GameObject::Create("Listener")->AddComponent<runtime::AudioSystem>();
  system->SetOutput(std::make_unique<DiscardingOutput>());
  auto* source = engine::GameObject::Create("Source")->AddComponent<engine::AudioSource>();
  for (auto _ : state) {
    auto decoding = runtime::DecodeMp3(mp3, "minute");
    if (!decoding.clip) state.SkipWithError(decoding.error.c_str());
    source->set_clip(decoding.clip);
    source->Play();
    // One call asks for 61 seconds, or 2,690,100 output frames, so the source runs past its last
    // sample and the hasEnded check below can hold.
    system->MixFrame(kSeconds + 1.0);
    if (!source->hasEnded()) state.SkipWithError("the minute was not mixed to its end");
  }
  // Throughput counts compressed input: 60 s at 48 kbit/s is about 360,000 bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mp3.size()));
}
BENCHMARK(BM_DecodeAndMixMinute)->Unit(benchmark::kMillisecond);

// The read cursor handed to the libmpg123 callbacks. It borrows the bytes, and at is the offset of
// the next unread one.
struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

// The strongest plain use: the output buffer is sized once for the whole minute beforehand.
void BM_Mpg123DecodeMinute(benchmark::State& state) {
  const auto& mp3 = MinuteOfMp3();
  // Decoded once outside the timing, just to learn how many samples to reserve, so the timed loop
  // never regrows pcm.
  const size_t values = static_cast<size_t>(runtime::DecodeMp3(mp3, "size").clip->pcm().size());
  for (auto _ : state) {
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    Memory memory{&mp3, 0};
    // The callbacks must be installed before mpg123_open_handle. They capture nothing, so their
    // state comes through the void pointer; the cleanup callback is null because memory lives on
    // the stack.
    mpg123_replace_reader_handle(
        h,
        [](void* m, void* buffer, size_t count) -> mpg123_ssize_t {
          auto* r = static_cast<Memory*>(m);
          // Clamped to what remains; at the end n is 0, which libmpg123 takes as end of input.
          const size_t n = std::min(count, r->bytes->size() - r->at);
          std::memcpy(buffer, r->bytes->data() + r->at, n);
          r->at += n;
          return static_cast<mpg123_ssize_t>(n);
        },
        [](void* m, off_t offset, int whence) -> off_t {
          auto* r = static_cast<Memory*>(m);
          // Any other whence counts from the end: with 360,000 bytes, an offset of -128 lands on
          // 359,872.
          const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(r->at) : off_t(r->bytes->size());
          r->at = static_cast<size_t>(base + offset);
          return base + offset;
        },
        nullptr);
    mpg123_open_handle(h, &memory);
    std::vector<int16_t> pcm;
    pcm.reserve(values);
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
      size_t done = 0;
      const int rc = mpg123_read(h, chunk.data(), chunk.size(), &done);
      const size_t old = pcm.size();
      // done counts bytes and each sample takes two, so a full 64 KiB chunk adds 32,768 values.
      // The chunk is stored before rc is tested, because the final read may deliver data together
      // with its end status.
      pcm.resize(old + done / 2);
      std::memcpy(pcm.data() + old, chunk.data(), done / 2 * 2);
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    }
    benchmark::DoNotOptimize(pcm.data());
    // Allows a second of slack: at least 59 × 22050 = 1,300,950 samples must come out.
    if (pcm.size() < size_t(kRate) * (kSeconds - 1)) state.SkipWithError("the minute did not decode");
    mpg123_close(h);
    mpg123_delete(h);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mp3.size()));
}
BENCHMARK(BM_Mpg123DecodeMinute)->Unit(benchmark::kMillisecond);

}  // namespace

RATIO_GOAL("decoding and mixing one minute of MP3 speech", "BM_DecodeAndMixMinute", "BM_Mpg123DecodeMinute", 1.2);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
