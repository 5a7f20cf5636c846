// Form bodies: splitting and unescaping take any text; a body built from escaped fields splits
// back into the very fields it was built from.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/network/form_body.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace TesmarGroup::Network;
  FuzzedDataProvider input(data, size);

  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 8);
  std::string body;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = input.ConsumeRandomLengthString(32);
    std::string value = input.ConsumeRandomLengthString(64);
    if (FormUnescape(FormValue(value)) != value) Fail("escaped value does not unescape", value);
    if (!body.empty()) body += '&';
    body += FormValue(name) + "=" + FormValue(value);
    fields.emplace_back(std::move(name), std::move(value));
  }
  if (!fields.empty() && SplitFormBody(body) != fields) Fail("built body splits differently", body);

  std::string raw = input.ConsumeRemainingBytesAsString();
  (void)FormUnescape(raw);
  try {
    (void)SplitFormBody(raw);
  } catch (const std::invalid_argument&) {  // a piece without "="
  }
  return 0;
}
