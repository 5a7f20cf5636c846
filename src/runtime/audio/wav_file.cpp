/*
 * Converts between interleaved 16-bit samples and WAV files. Writing builds the header in memory,
 * puts header and samples into a temporary file and renames it over the target, so a failed write
 * leaves the old target in place. Reading loads the whole file and walks its chunks until it meets
 * sample data after a usable format.
 */
#include "runtime/audio/wav_file.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace runtime {

namespace {

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
// The top byte is widened first because shifting it as an int could reach the sign bit.
uint32_t Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Scales both sides by 32767, so -1 gives -32767 and -32768 never occurs; 2.0 is clamped and gives
// 32767.
int16_t FloatToPcm16(float value) {
  const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lrint(scaled));
}

bool WriteWavFile(const std::filesystem::path& path, const WavView& wav, std::string& error) {
  if (wav.channels <= 0 || wav.sampleRate <= 0) {
    error = "no sample layout";
    return false;
  }
  const uint64_t dataBytes = wav.samples.size() * sizeof(int16_t);
  // The RIFF size counts the 36 header bytes after its own field plus the data, and the sum has to
  // fit 32 bits. A second of 44100 Hz stereo has 176400 data bytes and stores 176436.
  if (dataBytes > 0xffffffffu - 36) {
    error = "too long for a WAV file";
    return false;
  }
  std::string header;
  header += "RIFF";
  Put32(header, static_cast<uint32_t>(36 + dataBytes));
  header += "WAVEfmt ";
  Put32(header, 16);
  Put16(header, 1);  // PCM
  Put16(header, static_cast<uint16_t>(wav.channels));
  Put32(header, static_cast<uint32_t>(wav.sampleRate));
  Put32(header, static_cast<uint32_t>(wav.sampleRate * wav.channels * 2));
  Put16(header, static_cast<uint16_t>(wav.channels * 2));
  Put16(header, 16);
  header += "data";
  Put32(header, static_cast<uint32_t>(dataBytes));

  // Placed next to the target so that the rename stays in one directory; the process id keeps two
  // processes from sharing it.
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + temp.string();
      return false;
    }
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Little-endian machines only, like the rest of the runtime's file formats.
    out.write(reinterpret_cast<const char*>(wav.samples.data()), static_cast<std::streamsize>(dataBytes));
    // Pushes buffered bytes out so that a write error shows here, before the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + temp.string();
      std::filesystem::remove(temp);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot rename over " + path.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<WavData> ReadWavFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  WavData wav;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const unsigned char* chunk = bytes.data() + at;
    const uint32_t size = Get32(chunk + 4);
    const size_t body = at + 8;
    // Compared with the bytes that remain, so a chunk that claims more than the file holds ends
    // the reading.
    if (size > bytes.size() - body) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      if (Get16(chunk + 8) != 1 || Get16(chunk + 22) != 16) return std::nullopt;
      wav.channels = Get16(chunk + 10);
      wav.sampleRate = static_cast<int>(Get32(chunk + 12));
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
      wav.samples.resize(size / 2);
      std::memcpy(wav.samples.data(), chunk + 8, wav.samples.size() * 2);
      return wav;
    }
    // Chunks are padded to even length: a 5-byte body at 20 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace runtime
