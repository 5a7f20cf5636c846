/*
 * Generates a sine tone in place of a device, with the sample count derived from real time since
 * the start.
 */
#include "runtime/capture/microphone.h"

#include <cmath>
#include <numbers>

#include "platform/engine/time.h"

namespace runtime {

bool HeadlessMicrophone::Start(int sampleRate) {
  if (sampleRate <= 0) return false;
  _rate = sampleRate;
  _startedAt = engine::Time::realtimeSinceStartup();
  _delivered = 0;
  return true;
}

void HeadlessMicrophone::ReadCaptured(std::vector<int16_t>& out) {
  if (_rate <= 0) return;
  // A total since the start, not per call: at 16000 Hz, 0.5 s makes 8000 due, and with 7000
  // delivered 1000 follow.
  const auto due = static_cast<int64_t>((engine::Time::realtimeSinceStartup() - _startedAt) * _rate + 1e-6);
  for (; _delivered < due; ++_delivered) {
    const double t = double(_delivered) / _rate;
    out.push_back(static_cast<int16_t>(3000 * std::sin(2 * std::numbers::pi * _toneHz * t)));
  }
}

}  // namespace runtime
