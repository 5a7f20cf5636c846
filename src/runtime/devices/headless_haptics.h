#pragma once
// Headless haptics: every vibration and haptic pattern is recorded, in order.
#include <vector>

#include "platform/capture.h"

namespace runtime {

class HeadlessHaptics final : public capture::IHaptics {
 public:
  HeadlessHaptics() = default;
  ~HeadlessHaptics() override { capture::Haptics::Reset(this); }

  void Vibrate() override { ++_vibrations; }
  void PlayHaptic(capture::HapticType type) override {
    if (_active) _played.push_back(type);
  }
  void SetHapticsActive(bool active) override { _active = active; }
  bool hapticsActive() override { return _active; }

  int vibrations() const { return _vibrations; }
  const std::vector<capture::HapticType>& played() const { return _played; }

 private:
  bool _active = true;
  int _vibrations = 0;
  std::vector<capture::HapticType> _played;
};

}  // namespace runtime
