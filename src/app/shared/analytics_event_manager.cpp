/*
 * Passes events to the analytics service by two static routes: a bare event goes out with the
 * prefix, an event with an integer parameter goes out under the given name and is also written to
 * the debug log.
 */
#include "app/shared/analytics_event_manager.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/push_analytics.h"

namespace TesmarGroup::Analytics {

void AnalyticsEventManager::SendAnalyticsEvent(const std::string& sendingEvent) {
  // "Open" is reported as "Android_Open", so callers pass the name without the prefix.
  analytics::Analytics::Get().LogEvent(Prefix + sendingEvent);
}

void AnalyticsEventManager::SendAnalyticsEventWitchParametrs(const std::string& sendingEvent,
                                                             const std::string& paramatrName, int64_t parametrValue) {
  engine::Debug::Log("Analytic trigger: " + sendingEvent);
  analytics::Analytics::Get().LogEvent(sendingEvent, paramatrName, parametrValue);
}

}  // namespace TesmarGroup::Analytics

namespace {

// No fields or operations are needed, as the calls are static and keep no state.
const engine::ComponentType& kAnalyticsEventManager =
    engine::RegisterComponent<TesmarGroup::Analytics::AnalyticsEventManager>(
        "TesmarGroup.Analytics.AnalyticsEventManager");

}  // namespace
