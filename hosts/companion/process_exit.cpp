/*
 * Flushes the output streams and ends the process at once, skipping static destructors and exit
 * handlers; address or leak sanitizer builds return the code instead, so their exit checks can
 * run.
 */
#include "hosts/companion/process_exit.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define COMPANION_EXIT_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define COMPANION_EXIT_CHECKED 1
#endif
#endif

namespace companion {

int LeaveProcess(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
#ifndef COMPANION_EXIT_CHECKED
  // _exit flushes no stdio buffers, hence the flushes above.
  _exit(code);
#endif
  return code;
}

}  // namespace companion
