// Scenario scripts: any text parses into commands and "line N: ..." errors, and every command
// keeps the line number it came from.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/companion/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  companion::ParseResult result = companion::ParseScenario(text);
  int previous = 0;
  for (const companion::Command& command : result.commands) {
    if (command.line <= previous || command.verb.empty()) {
      std::fprintf(stderr, "command out of order or without verb at line %d\n", command.line);
      std::abort();
    }
    previous = command.line;
  }
  for (const std::string& error : result.errors) {
    if (error.rfind("line ", 0) != 0) {
      std::fprintf(stderr, "error without its line: %s\n", error.c_str());
      std::abort();
    }
  }
  return 0;
}
