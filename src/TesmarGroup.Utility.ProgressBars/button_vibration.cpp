#include "TesmarGroup.Utility.ProgressBars/button_vibration.h"

#include <limits>

#include "platform/engine/player_prefs.h"

bool ButtonVibration::VibrationOn() {
  // A value of the other type reads as the default, so each read only sees its own type.
  constexpr int notAnInt = std::numeric_limits<int>::min();
  int asInt = engine::PlayerPrefs::GetInt("GameVibrationState", notAnInt);
  if (asInt != notAnInt) return asInt >= 0;
  return engine::PlayerPrefs::GetFloat("GameVibrationState", 1.0f) >= 0;
}

void ButtonVibration::Trigger(VibrationState happened) const {
  if (happened != VibrationTrigger || !VibrationOn()) return;
  capture::Haptics::Get().PlayHaptic(HapticType);
}

void ButtonVibration::OnPointerDown(engine::PointerEventData&) { Trigger(VibrationState::OnPointerDown); }
void ButtonVibration::OnPointerUp(engine::PointerEventData&) { Trigger(VibrationState::OnPointerUp); }
void ButtonVibration::OnPointerClick(engine::PointerEventData&) { Trigger(VibrationState::OnPointerClick); }
