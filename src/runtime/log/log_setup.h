#pragma once
// Where engine log lines go: the console (stderr) and an optional file in the data folder.
#include <filesystem>

#include "platform/engine/debug.h"

namespace runtime {

struct LogSettings {
  bool console = true;
  engine::LogLevel console_level = engine::LogLevel::Info;
  // Empty: no log file. Lines are appended; the folder is created when missing.
  std::filesystem::path file{};
  engine::LogLevel file_level = engine::LogLevel::Info;
};

// Replaces the sinks; safe while other threads log. Throws std::runtime_error when the
// file cannot be opened (the previous sinks then stay in place).
void ConfigureLog(const LogSettings& settings);
LogSettings CurrentLogSettings();

// Tests and hosts that print their own output turn the console off; listeners still see lines.
void SetConsoleLogEnabled(bool enabled);

// The log file's usual place in the data folder.
std::filesystem::path DefaultLogFile(const std::filesystem::path& dataDir);

void FlushLog();

// Gives the starting engine its own log (sinks, secrets, listeners); the world calls it.
void StartEngineLog();

}  // namespace runtime
