#pragma once
// 16-bit PCM WAV files: written through a temporary file renamed over the target, read back
// for tests and tools.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace runtime {

struct WavView {
  int sampleRate;
  int channels;
  std::span<const int16_t> samples;  // interleaved
};

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  double seconds() const { return channels && sampleRate ? double(samples.size()) / channels / sampleRate : 0.0; }
};

// -1..1 to 16 bits, clipped.
int16_t FloatToPcm16(float value);

bool WriteWavFile(const std::filesystem::path& path, const WavView& wav, std::string& error);
// Nothing for a file that is not 16-bit PCM WAV.
std::optional<WavData> ReadWavFile(const std::filesystem::path& path);

}  // namespace runtime
