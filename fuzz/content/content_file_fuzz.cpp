// Scene and template files as bundles bring them: any bytes are either refused with one error
// naming the file and a JSON pointer, or checked whole; checking never builds anything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/content/content_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto file = runtime::ReadContentFile("fuzzed.scene.json", bytes, nullptr);
  if (file) {
    if (file->name.empty() || !file->tree) {
      std::fprintf(stderr, "a checked file without a name or a tree\n");
      std::abort();
    }
    return 0;
  }
  // "FILE: /pointer: what is wrong"
  const std::string& error = file.Error();
  if (error.rfind("fuzzed.scene.json: /", 0) != 0 || error.find(": ", 19) == std::string::npos) {
    std::fprintf(stderr, "a refusal that names no file and pointer: \"%s\"\n", error.c_str());
    std::abort();
  }
  return 0;
}
