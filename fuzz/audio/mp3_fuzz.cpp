// Downloaded audio: any bytes either decode into a clip or fail with a reason, never both.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "runtime/audio/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  runtime::Mp3Decoding decoded = runtime::DecodeMp3(std::span<const std::uint8_t>(data, size), "fuzzed");
  if ((decoded.clip == nullptr) == decoded.error.empty()) {
    std::fprintf(stderr, "a decoding must give either a clip or a reason: clip %s, error \"%s\"\n",
                 decoded.clip ? "set" : "null", decoded.error.c_str());
    std::abort();
  }
  return 0;
}
