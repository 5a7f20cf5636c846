#pragma once
// The engine log: information, warning and error lines. Every line passes the
// redactor before any sink sees it, so no secret reaches a file, console or trace.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

using LogListener = std::function<void(LogLevel, const std::string& text)>;

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Listeners see every redacted line (debug console, trace). Returns an id for removal.
  static int AddListener(LogListener listener);
  static void RemoveListener(int id);

  // Values that must never appear in a log line (client secret, passwords, tokens, pins).
  // They are replaced by "***" wherever they occur; values shorter than 4 characters are ignored.
  static void AddSecret(std::string value);

  // Redacts registered secrets and the values of sensitive form fields and JSON members
  // (password, client_secret, access_token, refresh_token, pin, ...).
  static std::string Redact(std::string_view text);
};

}  // namespace engine
