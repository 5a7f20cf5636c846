#pragma once
// The one door to the analytics service. Every event name the application reports gets
// the platform word in front, so the dashboards can tell the builds apart.
#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace TesmarGroup::Analytics {

class AnalyticsEventManager : public engine::Component {
 public:
  static constexpr const char* Prefix = "Android_";

  // Reports Prefix + sendingEvent.
  static void SendAnalyticsEvent(const std::string& sendingEvent);
  // Reports sendingEvent as given (no prefix) with one integer parameter.
  static void SendAnalyticsEventWitchParametrs(const std::string& sendingEvent, const std::string& paramatrName,
                                               int64_t parametrValue);
};

}  // namespace TesmarGroup::Analytics
