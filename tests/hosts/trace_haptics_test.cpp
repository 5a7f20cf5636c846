/*
 * Sends haptics through the global device and checks that an attached Trace records those that are
 * felt, in order and by name, and nothing more after Detach.
 */
#include <gtest/gtest.h>

#include "hosts/companion/trace.h"
#include "runtime/devices/headless_haptics.h"
#include "tests/support/world/test_world.h"

namespace {

std::vector<std::string> HapticNames(const companion::Trace& trace) {
  std::vector<std::string> out;
  for (const auto& r : trace.records())
    if (r["kind"] == "haptic") out.push_back(r["name"]);
  return out;
}

TEST(TraceHapticsTest, RecordsWhatIsFeltUntilDetached) {
  testkit::TestWorld world;
  runtime::HeadlessHaptics haptics;
  // Get below returns this same object, so what the test plays reaches the device the trace
  // listens to.
  capture::Haptics::Set(&haptics);
  companion::Trace trace{""};
  trace.AttachHaptics(haptics);
  auto& device = capture::Haptics::Get();
  device.PlayHaptic(capture::HapticType::SoftImpact);
  device.Vibrate();
  device.SetHapticsActive(false);
  device.PlayHaptic(capture::HapticType::HeavyImpact);  // switched off: nothing is felt
  device.SetHapticsActive(true);
  device.PlayHaptic(capture::HapticType::Selection);
  EXPECT_EQ(HapticNames(trace), (std::vector<std::string>{"SoftImpact", "Vibrate", "Selection"}));
  // For a haptic the match key is its name.
  EXPECT_EQ(companion::Trace::MatchKey(trace.records().front()), "SoftImpact");

  trace.Detach();
  device.PlayHaptic(capture::HapticType::SoftImpact);
  // The call after the detach adds no fourth name.
  EXPECT_EQ(HapticNames(trace).size(), 3u);
  EXPECT_EQ(haptics.played().size(), 3u);
}

}  // namespace
