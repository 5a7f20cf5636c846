/*
 * Turns each analytics event into a log message, a JSON line on disk, an entry in memory and a
 * call to each listener. Both LogEvent forms build an event and pass it to Record, which does all
 * the work. One mutex guards the event list, the listeners and the file append, so events stand in
 * the same order in memory and among the lines written.
 */
#include "runtime/devices/recording_analytics.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "runtime/devices/files.h"

namespace runtime {

RecordingAnalytics::~RecordingAnalytics() { analytics::Analytics::Reset(this); }

std::filesystem::path RecordingAnalytics::File() {
  return std::filesystem::path(engine::Application::persistentDataPath()) / "analytics.jsonl";
}

void RecordingAnalytics::LogEvent(const std::string& name) { Record({name, std::nullopt}); }

void RecordingAnalytics::LogEvent(const std::string& name, const std::string& parameterName, int64_t value) {
  Record({name, analytics::Parameter{parameterName, value}});
}

void RecordingAnalytics::Record(analytics::AnalyticsEvent event) {
  // Wall clock time, read before the lock is taken, so with several threads the times in the file
  // need not rise from line to line.
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  nlohmann::ordered_json line = {{"time_ms", now}, {"event", event.name}};
  std::string logLine = "Analytics event: " + event.name;
  if (event.parameter) {
    line["parameter"] = event.parameter->name;
    line["value"] = event.parameter->value;
    logLine += " (" + event.parameter->name + " = " + std::to_string(event.parameter->value) + ")";
  }
  std::vector<std::function<void(const analytics::AnalyticsEvent&)>> listeners;
  {
    // The listeners are copied under the lock and called after it is released. The mutex is not
    // recursive, so a listener that called AddListener, RemoveListener or events() under the lock
    // would deadlock.
    std::lock_guard lock(_mutex);
    // Invalid UTF-8 in a name must not lose the event.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto error = AppendLine(File(), text); !error.empty())
      engine::Debug::LogError("Analytics event not written: " + error);
    // The event is kept in memory and told to listeners even when the file could not be written.
    _events.push_back(event);
    for (auto& [id, l] : _listeners) listeners.push_back(l);
  }
  engine::Debug::Log(logLine);
  for (auto& l : listeners) l(event);
}

int RecordingAnalytics::AddListener(std::function<void(const analytics::AnalyticsEvent&)> listener) {
  std::lock_guard lock(_mutex);
  // Ids start at 1 and are not reused after a removal.
  _listeners.emplace(++_nextId, std::move(listener));
  return _nextId;
}

void RecordingAnalytics::RemoveListener(int id) {
  // An event already being delivered works from its own copy, so a listener can still be called
  // once after its removal.
  std::lock_guard lock(_mutex);
  _listeners.erase(id);
}

std::vector<analytics::AnalyticsEvent> RecordingAnalytics::events() const {
  // Returns a copy, since another thread may add to the list as soon as the lock is released.
  std::lock_guard lock(_mutex);
  return _events;
}

}  // namespace runtime
