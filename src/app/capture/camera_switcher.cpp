/*
 * Registers the marker component as "CameraSwitcher" during static initialisation.
 */
#include "app/capture/camera_switcher.h"

#include "platform/engine/component_registry.h"

namespace {
const engine::ComponentType& kCameraSwitcher = engine::RegisterComponent<CameraSwitcher>("CameraSwitcher");
}  // namespace
