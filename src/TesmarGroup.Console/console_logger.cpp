/*
 * Turns the engine's debug lines into time-stamped records and passes them on to the scroll view.
 * Awake subscribes a listener, which moves lines from other threads to the main thread, where
 * HandleLog stores and trims. OnDestroy ends the subscription and clears the flag that posted
 * calls check.
 */
#include "TesmarGroup.Console/console_logger.h"

#include <chrono>
#include <ctime>

#include "platform/engine/component_registry.h"
#include "platform/engine/main_thread.h"

namespace TesmarGroup::Console {

namespace {
std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  return Log::TimeOfDay(local.tm_hour, local.tm_min, local.tm_sec);
}
}  // namespace

void ConsoleLogger::Awake() {
  // Shared with the listener and the posted calls, so the flag can still be read once this
  // component is gone.
  _alive = std::make_shared<bool>(true);
  // Lines come redacted; one logged on another thread follows on the main thread.
  _listener = engine::Debug::AddListener([this, alive = _alive](engine::LogLevel level, const std::string& text) {
    if (engine::MainThread::IsMainThread()) {
      HandleLog(level, text);
      return;
    }
    engine::MainThread::Post([this, alive, level, text] {
      // A posted call may run after OnDestroy, when this must no longer be used.
      if (*alive) HandleLog(level, text);
    });
  });
}

void ConsoleLogger::OnDestroy() {
  if (_alive) *_alive = false;
  engine::Debug::RemoveListener(_listener);
  _listener = -1;
}

void ConsoleLogger::HandleLog(engine::LogLevel level, const std::string& message, const std::string& stackTrace) {
  if (level == engine::LogLevel::Warning) return;
  const LogType type = level == engine::LogLevel::Error ? LogType::Error : LogType::Log;
  logs.emplace_back(Now() + ":" + message, stackTrace, type);
  size_t dropped = 0;
  // With 5000 records held, a new one makes 5001, so one leaves and dropped is 1; the view needs
  // that count to stay in step.
  while (logs.size() > MaxLogs) {
    logs.pop_front();
    ++dropped;
  }
  if (consol) consol->Append(logs.back(), dropped);
}

void ConsoleLogger::ClearLogs() {
  logs.clear();
  if (consol) consol->UpdateData(logs);
}

}  // namespace TesmarGroup::Console

namespace {
using TesmarGroup::Console::ConsoleLogger;
const engine::ComponentType& kConsoleLogger =
    engine::RegisterComponent<ConsoleLogger>("TesmarGroup.Console.ConsoleLogger")
        .Field("consol", &ConsoleLogger::consol)
        .Operation("ClearLogs", &ConsoleLogger::ClearLogs)
        .Operation("Share", &ConsoleLogger::Share);
}  // namespace
