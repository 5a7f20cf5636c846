#pragma once
// The companion application assembled for a person at a terminal or for a scenario script:
// build settings, data folder, stored settings, web transport, devices, content, the trace and
// the frame loop.
#include <optional>
#include <ostream>
#include <string>

namespace companion {

struct HostOptions {
  std::string configFile;   // what `companion-server --write-config` writes
  std::string dataDir;      // empty: the configuration's, else a folder under the user's data home
  double fps = 60;          // frames per second; 0: as fast as possible
  std::string traceTarget;  // a file, "-" for standard output, empty for none
  std::string scriptFile;   // empty: interactive
  std::string contentDir;   // empty: the design-time content of the source tree
  std::string audioOut;     // a WAV file for what was mixed, written at the end; empty for none
  bool logToConsole = false;
  // Set: the engine's random generator starts from it and every frame is exactly 1/fps of game
  // time (1/60 when unpaced), so a scenario gives the same records on any machine.
  std::optional<int> seed;
};

// Fills what is not set from COMPANION_CONFIG, COMPANION_DATA_DIR, COMPANION_TRACE,
// COMPANION_SCRIPT, COMPANION_CONTENT_DIR and COMPANION_AUDIO_OUT. COMPANION_FPS and COMPANION_LOG_CONSOLE are read
// with their command-line options; the build settings have COMPANION_<NAME> variables of their own.
void ApplyEnvironment(HostOptions& options);

// The data folder used when neither the options nor the configuration name one.
std::string DefaultDataDir();

// Runs the application until the scenario ends, the user quits or the application quits.
// Returns 0 on success, 1 when a scenario failed, 2 for unusable options or settings.
int RunCompanion(const HostOptions& options, std::ostream& out, std::ostream& err);

}  // namespace companion
