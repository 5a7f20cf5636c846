/*
 * Registers the component with its onStart event as a design-time field.
 */
#include "app/startup/start_hook.h"

#include "platform/engine/component_registry.h"

namespace {

const engine::ComponentType& kStartHook =
    engine::RegisterComponent<StartHook>("StartHook").Field("onStart", &StartHook::onStart);

}  // namespace
