// companion: the application in a terminal, or driven by a scenario script.
#include <iostream>

#include "hosts/companion/command_line.h"
#include "hosts/companion/process_exit.h"

int main(int argc, char** argv) {
  companion::HostOptions options;
  const int stop = companion::ParseCommandLine(
      argc, argv, "companion",
      "The companion application, headless: interactive in the terminal or driven by a scenario", options);
  if (stop >= 0) return stop;
  // The run has closed its stores, trace and log by the time it returns.
  return companion::LeaveProcess(companion::RunCompanion(options, std::cout, std::cerr));
}
