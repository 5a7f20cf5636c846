#pragma once
// Haptic feedback on a button: on pointer down, up or click, unless vibration is switched off.
#include "platform/capture.h"
#include "platform/engine/component.h"
#include "platform/engine/event_system.h"

enum class VibrationState { OnPointerDown = 0, OnPointerUp = 1, OnPointerClick = 2 };

class ButtonVibration : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler {
 public:
  VibrationState VibrationTrigger = VibrationState::OnPointerDown;
  capture::HapticType HapticType = capture::HapticType::SoftImpact;

  // The sound settings store "GameVibrationState" as an int (0 on, -80 off); a float written
  // by an older build is read too. Negative means off; absent means on.
  static bool VibrationOn();

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;

 private:
  void Trigger(VibrationState happened) const;
};
