/*
 * Plays haptics if the stored setting allows it, and mirrors objects at random.
 */
#include "TesmarGroup.Runner.Ostrel/vibration.h"

#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/random.h"

namespace TesmarGroup::Runner::Ostrel {

bool Vibration::VibrationEnabled() {
  // A missing key counts as on.
  return !engine::PlayerPrefs::HasKey("GameVibrationState") || engine::PlayerPrefs::GetInt("GameVibrationState") >= 0;
}

void Vibration::Vibrate() {
  if (VibrationEnabled()) capture::Haptics::Get().PlayHaptic(HapticType);
}

void ObjectFlipper::OnEnable() {
  if (engine::Random::value() > 0.5f) return;
  // Flips the current scale, so a second flip restores the first orientation; about half the
  // activations flip.
  gameObject()->localScale.x = -gameObject()->localScale.x;
}

}  // namespace TesmarGroup::Runner::Ostrel
