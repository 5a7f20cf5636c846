#pragma once
// Headless haptics: every vibration and haptic pattern is recorded, in order, and told to a
// listener (the trace) as it happens.
#include <functional>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace runtime {

// The kind's name as written: "SoftImpact", "Selection", ...
const char* HapticTypeName(capture::HapticType type);

class HeadlessHaptics final : public capture::IHaptics {
 public:
  // Told "Vibrate" for the plain vibration, else the pattern's kind; nothing while switched off.
  using Listener = std::function<void(const std::string& name)>;

  HeadlessHaptics() = default;
  ~HeadlessHaptics() override { capture::Haptics::Reset(this); }

  void Vibrate() override {
    ++_vibrations;
    if (_listener) _listener("Vibrate");
  }
  void PlayHaptic(capture::HapticType type) override {
    if (!_active) return;
    _played.push_back(type);
    if (_listener) _listener(HapticTypeName(type));
  }
  void SetHapticsActive(bool active) override { _active = active; }
  bool hapticsActive() override { return _active; }

  void SetListener(Listener listener) { _listener = std::move(listener); }

  int vibrations() const { return _vibrations; }
  const std::vector<capture::HapticType>& played() const { return _played; }

 private:
  bool _active = true;
  int _vibrations = 0;
  std::vector<capture::HapticType> _played;
  Listener _listener;
};

}  // namespace runtime
