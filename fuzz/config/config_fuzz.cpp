// The configuration file: any bytes either load into a configuration or give a ConfigError.
// The file lives in memory (memfd) so that runs never touch the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/config/config.h"

namespace {

std::string MemoryFile() {
  static int fd = [] {
    int made = memfd_create("companion-config", 0);
    if (made < 0) std::abort();
    return made;
  }();
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = MemoryFile();
  int fd = std::stoi(path.substr(path.rfind('/') + 1));
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  try {
    runtime::Config config = runtime::LoadConfig(path);
    (void)runtime::ValidateConfig(config);
  } catch (const runtime::ConfigError&) {}
  return 0;
}
