// Both backends must take and refuse the same texts and read the same records from them: a text
// that one accepts and the other refuses, or that they read differently, stops the run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/json/record_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string simdError, domError;
  std::string simd = fuzzing::ReadAndWrite(text, json::Backend::Simdjson, &simdError);
  std::string dom = fuzzing::ReadAndWrite(text, json::Backend::Nlohmann, &domError);
  bool simdOk = simdError.empty();
  bool domOk = domError.empty();
  if (simdOk != domOk) {
    fuzzing::Fail(
        simdOk ? "only simdjson accepts the text" : "only nlohmann accepts the text",
        std::string(text) + "\nsimdjson: " + (simdOk ? simd : simdError) + "\nnlohmann: " + (domOk ? dom : domError));
  }
  if (simdOk && simd != dom) {
    fuzzing::Fail("the backends read different records",
                  std::string(text) + "\nsimdjson: " + simd + "\nnlohmann: " + dom);
  }
  return 0;
}
