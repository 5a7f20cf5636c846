#pragma once
// The companion application assembled for a person at a terminal or for a scenario script:
// build settings, data folder, stored settings, web transport, devices, content, the trace and
// the frame loop.
#include <optional>
#include <ostream>
#include <string>

namespace engine {
class World;
}
namespace runtime {
class AudioSystem;
class InputSource;
class RecordingUrlOpener;
}  // namespace runtime

namespace companion {

class Trace;
class ScenarioRunner;

struct HostOptions {
  std::string configFile;   // what `companion-server --write-config` writes
  std::string dataDir;      // empty: the configuration's, else a folder under the user's data home
  double fps = 60;          // frames per second; 0: as fast as possible
  std::string traceTarget;  // a file, "-" for standard output, empty for none
  std::string scriptFile;   // empty: interactive
  std::string contentDir;   // empty: the design-time content of the source tree
  std::string audioOut;     // a WAV file for what was mixed, written at the end; empty for none
  std::string camera;       // a capture device ("0") or a picture or video file; empty: no camera
  bool logToConsole = false;
  // Set: the engine's random generator starts from it and every frame is exactly 1/fps of game
  // time (1/60 when unpaced), so a scenario gives the same records on any machine.
  std::optional<int> seed;
  int screenWidth = 1080;  // the screen the application lays out for, in pixels
  int screenHeight = 1920;
  // The testers' tools: the debug console (five moving fingers or F12) with the
  // administrator panel beside it.
  bool testers = false;
};

// Parses "WxH" (each 1..16384); false when it is not that.
bool ParseScreenSize(const std::string& text, int& width, int& height);

// What the run gives a front-end.
struct HostContext {
  engine::World& world;
  runtime::InputSource& input;
  Trace& trace;
  ScenarioRunner& runner;
  const HostOptions& options;
  // The run's sound; a window may move it onto its sound device.
  runtime::AudioSystem* audio = nullptr;
  // Every address the application opens passes here (and into the trace).
  runtime::RecordingUrlOpener* urlOpener = nullptr;
};

// A window onto the run: its events, its drawing. The terminal host has none; with one, a run
// without a script lasts until the window closes.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Before the first frame; an error text stops the run with exit code 2.
  virtual std::string Start(HostContext& host) = 0;
  // Between frames: takes the window's events and draws. False once the window was closed.
  virtual bool Frame() = 0;
  // Before the world ends.
  virtual void Stop() {}
};

// Fills what is not set from COMPANION_CONFIG, COMPANION_DATA_DIR, COMPANION_TRACE,
// COMPANION_SCRIPT, COMPANION_CONTENT_DIR and COMPANION_AUDIO_OUT. COMPANION_FPS, COMPANION_LOG_CONSOLE and
// COMPANION_TESTERS are read with their command-line options; the build settings have COMPANION_<NAME> variables of
// their own.
void ApplyEnvironment(HostOptions& options);

// The data folder used when neither the options nor the configuration name one.
std::string DefaultDataDir();

// Runs the application until the scenario ends, the user quits or the application quits.
// Returns 0 on success, 1 when a scenario failed, 2 for unusable options or settings.
int RunCompanion(const HostOptions& options, std::ostream& out, std::ostream& err, FrontEnd* frontEnd = nullptr);

}  // namespace companion
