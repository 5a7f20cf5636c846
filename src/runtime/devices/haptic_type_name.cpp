/*
 * Maps a haptic kind to the string literal that HeadlessHaptics::PlayHaptic passes to its
 * listener; callers never free it.
 */
#include "runtime/devices/headless_haptics.h"

namespace runtime {

const char* HapticTypeName(capture::HapticType type) {
  using capture::HapticType;
  switch (type) {
    case HapticType::Selection: return "Selection";
    case HapticType::Success: return "Success";
    case HapticType::Warning: return "Warning";
    case HapticType::Failure: return "Failure";
    case HapticType::LightImpact: return "LightImpact";
    case HapticType::MediumImpact: return "MediumImpact";
    case HapticType::HeavyImpact: return "HeavyImpact";
    case HapticType::RigidImpact: return "RigidImpact";
    case HapticType::SoftImpact: return "SoftImpact";
  }
  // Reached by a value with no case above, so the result is never null, which the listener's
  // std::string requires.
  return "Unknown";
}

}  // namespace runtime
