#pragma once
// The headless analytics service: every event goes to the engine log and, as one JSON
// line, to <data folder>/analytics.jsonl; listeners (the trace) hear each event.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/push_analytics.h"

namespace runtime {

class RecordingAnalytics final : public analytics::IAnalytics {
 public:
  RecordingAnalytics() = default;
  ~RecordingAnalytics() override;

  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameterName, int64_t value) override;

  int AddListener(std::function<void(const analytics::AnalyticsEvent&)> listener);
  void RemoveListener(int id);
  std::vector<analytics::AnalyticsEvent> events() const;
  // The file of the current data folder.
  static std::filesystem::path File();

 private:
  void Record(analytics::AnalyticsEvent event);

  mutable std::mutex _mutex;
  std::vector<analytics::AnalyticsEvent> _events;
  std::map<int, std::function<void(const analytics::AnalyticsEvent&)>> _listeners;
  int _nextId = 0;
};

}  // namespace runtime
