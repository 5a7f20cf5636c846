// The redactor: any text with any registered secrets; no registered secret (of the length the
// redactor honours) survives in what it returns.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/log/redactor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> secrets(input.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (std::string& secret : secrets) secret = input.ConsumeRandomLengthString(16);
  std::stable_sort(secrets.begin(), secrets.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string text = input.ConsumeRemainingBytesAsString();

  std::string out = runtime::RedactText(text, secrets);
  for (const std::string& secret : secrets) {
    // Shorter values are not redacted; a value holding the mark may be made by the mark itself.
    if (secret.size() < 4 || secret.find('*') != std::string::npos) continue;
    if (out.find(secret) != std::string::npos) {
      std::fprintf(stderr, "secret \"%s\" survives in \"%s\"\n", secret.c_str(), out.c_str());
      std::abort();
    }
  }
  (void)runtime::IsSensitiveName(text);
  return 0;
}
