/*
 * Uses a stored preference to tell the first launch from later ones.
 */
#include "app/capture/help_button_behaviour.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/ui_controls.h"

void HelpButtonBehaviour::Awake() {
  // The key's presence decides, not its value.
  if (engine::PlayerPrefs::HasKey(kFirstLaunchKey)) {
    engine::Object::Destroy(this);
    return;
  }
  // Stored before the toggle is looked up, so an object without one still uses up the first
  // launch.
  engine::PlayerPrefs::SetInt(kFirstLaunchKey, 1);
  if (auto* toggle = GetComponent<engine::Toggle>()) toggle->set_isOn(true);
}

namespace {
const engine::ComponentType& kHelpButtonBehaviour =
    engine::RegisterComponent<HelpButtonBehaviour>("HelpButtonBehaviour");
}  // namespace
