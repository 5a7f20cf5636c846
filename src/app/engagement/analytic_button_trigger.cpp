/*
 * Adds a click listener to the button in Awake and sends the event name from it. OnDestroy
 * switches the listener off through a flag that both sides share.
 */
#include "app/engagement/analytic_button_trigger.h"

#include "app/shared/analytics_event_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Analytics {

void AnalyticButtonTrigger::Awake() {
  _button = gameObject()->GetComponent<engine::Button>();
  if (!_button) return;
  _listening = std::make_shared<bool>(true);
  // The listener copies the shared pointer, so the flag outlives the trigger, and it touches this
  // only while the flag is true.
  _button->onClick.AddListener([this, listening = _listening] {
    if (*listening) OnClick();
  });
}

// The flag must be cleared before the reset, which drops only the trigger's own share. Without a
// button in Awake there is no flag, hence the null check.
void AnalyticButtonTrigger::OnDestroy() {
  if (_listening) *_listening = false;
  _listening.reset();
  _button.Reset();
}

void AnalyticButtonTrigger::OnClick() const {
  if (!analyticEvent.empty()) AnalyticsEventManager::SendAnalyticsEvent(analyticEvent);
}

}  // namespace TesmarGroup::Analytics

namespace {

using TesmarGroup::Analytics::AnalyticButtonTrigger;
const engine::ComponentType& kAnalyticButtonTrigger =
    engine::RegisterComponent<AnalyticButtonTrigger>("TesmarGroup.Analytics.AnalyticButtonTrigger")
        .Field("analyticEvent", &AnalyticButtonTrigger::analyticEvent);

}  // namespace
