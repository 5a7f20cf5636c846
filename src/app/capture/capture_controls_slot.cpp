/*
 * Instantiates the template named by templatePath at Start, passing its own game object along, and
 * logs an error when nothing comes back. The path is a registered field beside its default.
 */
#include "app/capture/capture_controls_slot.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"

void CaptureControlsSlot::Start() {
  if (!engine::Resources::Instantiate(templatePath, gameObject()))
    engine::Debug::LogError("The capture controls " + templatePath + " are not in the loaded content");
}

namespace {
const engine::ComponentType& kCaptureControlsSlot =
    engine::RegisterComponent<CaptureControlsSlot>("CaptureControlsSlot")
        .Field("templatePath", &CaptureControlsSlot::templatePath);
}  // namespace
