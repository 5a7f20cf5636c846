#pragma once
// Haptics on a hit, unless the player switched vibration off in the settings.
#include "platform/capture.h"
#include "platform/engine/component.h"

namespace TesmarGroup::Runner::Ostrel {

class Vibration : public engine::Component {
 public:
  capture::HapticType HapticType = capture::HapticType::SoftImpact;

  // The settings screen stores 0 for on and -80 for off under "GameVibrationState".
  static bool VibrationEnabled();
  void Vibrate();
};

// Mirrors its object at random each time it becomes active, for variety.
class ObjectFlipper : public engine::Component {
 public:
  void OnEnable() override;
};

}  // namespace TesmarGroup::Runner::Ostrel
