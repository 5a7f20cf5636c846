/*
 * Registers EnableEvents with its two events, which the component invokes when it is enabled and
 * disabled.
 */
#include "app/collections/enable_events.h"

#include "platform/engine/component_registry.h"

namespace {

const engine::ComponentType& kEnableEvents = engine::RegisterComponent<EnableEvents>("EnableEvents")
                                                 .Field("onEnable", &EnableEvents::onEnable)
                                                 .Field("onDisable", &EnableEvents::onDisable);

}  // namespace
