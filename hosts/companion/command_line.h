#pragma once
// The command line both front-ends of the companion share.
#include <string>

#include "hosts/companion/companion_host.h"

namespace companion {

// Fills `options` from the arguments and the environment. Returns -1 to go on, else the exit
// code to stop with (0 after --help, 2 for an unusable option, said in one line on stderr).
int ParseCommandLine(int argc, char** argv, const std::string& name, const std::string& description,
                     HostOptions& options);

}  // namespace companion
