// JSON text into records through the simdjson backend.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/json/record_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::ReadEveryWay({reinterpret_cast<const char*>(data), size}, json::Backend::Simdjson);
  return 0;
}
