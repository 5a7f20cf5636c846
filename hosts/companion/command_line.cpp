/*
 * Binds the options to fields of HostOptions, parses, then fills in what is left. Some options
 * name their variable to the parser, which reads it when the argument is absent; the file and
 * folder options get theirs from ApplyEnvironment afterwards. The screen size goes through a local
 * string, because one argument sets two fields.
 */
#include "hosts/companion/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>

namespace companion {

int ParseCommandLine(int argc, char** argv, const std::string& name, const std::string& description,
                     HostOptions& options) {
  std::string screenSize = "1080x1920";
  CLI::App app{description, name};
  app.add_option("--config", options.configFile, "Build settings (the file companion-server --write-config writes)");
  app.add_option("--data-dir", options.dataDir, "Data folder (default: " + DefaultDataDir() + ")");
  // The command line wins over the variable, as for every other setting.
  app.add_option("--fps", options.fps, "Frames per second, 0 for unpaced")
      ->capture_default_str()
      ->check(
          [](const std::string& value) {
            // The whole text must be a number: 60fps stops at the f and is refused, and inf parses
            // but is not finite. An empty string tells the parser that the value is accepted.
            double fps = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), fps);
            const bool usable =
                ec == std::errc() && end == value.data() + value.size() && fps >= 0 && std::isfinite(fps);
            return usable ? std::string() : "frames per second must be 0 or more, not " + value;
          },
          "FPS")
      ->envname("COMPANION_FPS");
  // RunCompanion tests whether a seed was given, not its value, so 0 is a seed too.
  app.add_option("--seed", options.seed,
                 "Seed the random generator and step a fixed frame time per frame (same run on any machine)")
      ->envname("COMPANION_SEED");
  app.add_option("--trace", options.traceTarget, "Write the trace as JSON lines to FILE (- for standard output)");
  app.add_option("--script", options.scriptFile, "Run a scenario and exit");
  app.add_option("--content", options.contentDir, "Design-time content folder (popups.json, navigation.json)");
  app.add_option("--audio-out", options.audioOut, "Write what was mixed as a WAV file at the end of the run");
  app.add_option("--screen", screenSize, "Screen size in pixels the application lays out for (screenshots too)")
      ->capture_default_str()
      ->check(
          [](const std::string& value) {
            int w = 0, h = 0;
            return ParseScreenSize(value, w, h) ? std::string() : "expected WxH, e.g. 1080x1920, not " + value;
          },
          "WxH")
      ->envname("COMPANION_SCREEN");
  app.add_option("--camera", options.camera, "The AR camera: a capture device (0, 1, ...) or a picture or video file")
      ->envname("COMPANION_CAMERA");
  app.add_flag("--log-console", options.logToConsole, "Also write the engine log to standard error")
      ->envname("COMPANION_LOG_CONSOLE");
  app.add_flag("--testers", options.testers,
               "The testers' tools: the debug console (five moving fingers or F12) and the administrator panel")
      ->envname("COMPANION_TESTERS");
  try {
    // Success derives from ParseError, so its handler has to come first, or --help would end as an
    // error with code 2.
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help
  } catch (const CLI::ParseError& e) {
    // One line, and the exit code of every other unusable option.
    std::cerr << name << ": " << e.what() << " (--help lists the options)\n";
    return 2;
  }
  // The text is the default or has passed the check above, so the result needs no test; 1080x1920
  // gives width 1080 and height 1920.
  ParseScreenSize(screenSize, options.screenWidth, options.screenHeight);
  // Fills only fields that are still empty, so --trace - holds even when COMPANION_TRACE is set.
  ApplyEnvironment(options);
  return -1;
}

}  // namespace companion
