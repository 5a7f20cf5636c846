#pragma once
// MPEG audio into clips with libmpg123. The whole file is decoded at once into 16-bit PCM at
// its own rate and channel count: a tale of some minutes is a few megabytes, the length is
// exact before anything plays, seeking is free and the mixer never waits for a decoder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/audio.h"

namespace runtime {

struct Mp3Decoding {
  std::shared_ptr<engine::AudioClip> clip;  // null on failure
  std::string error;                        // why, when it failed
  int64_t scannedSamples = 0;               // per channel, from the scan before decoding
};

Mp3Decoding DecodeMp3(std::span<const uint8_t> bytes, std::string name);
Mp3Decoding DecodeMp3File(const std::filesystem::path& path, std::string name);

}  // namespace runtime
