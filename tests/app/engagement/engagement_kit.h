/*
 * Replaces analytics, push messaging and Android with recording or simulated devices, so tests can
 * read back what the app code did to them. DevicesFixture registers its own members as the current
 * devices, and Settle alternates between the push service and the main thread. LogCapture hands
 * out copies of its lines, so searching them never holds up a thread that is logging.
 */
#pragma once
// A world with the headless analytics, push and Android services installed and a log
// capture that the push service's thread may write to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "runtime/devices/recording_analytics.h"
#include "runtime/devices/simulated_android.h"
#include "runtime/devices/simulated_push_messaging.h"
#include "tests/support/world/test_world.h"

namespace engagementtest {

class LogCapture {
 public:
  LogCapture() {
    // The listener keeps this, so it must be removed before the members it writes to are gone.
    _id = engine::Debug::AddListener([this](engine::LogLevel level, const std::string& text) {
      std::lock_guard lock(_mutex);
      _lines.push_back({level, text});
    });
  }
  ~LogCapture() { engine::Debug::RemoveListener(_id); }

  struct Line {
    engine::LogLevel level;
    std::string text;
  };
  std::vector<Line> Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // Lines() locks and copies by itself; holding _mutex here too would lock a non-recursive mutex
    // twice.
    for (auto& l : Lines()) out.push_back(l.text);
    return out;
  }
  bool Contains(const std::string& needle) const {
    for (auto& l : Lines())
      if (l.text.find(needle) != std::string::npos) return true;
    return false;
  }
  void Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
  }

 private:
  mutable std::mutex _mutex;
  std::vector<Line> _lines;
  int _id = -1;
};

class DevicesFixture : public ::testing::Test {
 protected:
  DevicesFixture() {
    tw.LoadEmptyScene("Boot");
    analytics::Analytics::Set(&recorder);
    push::PushMessaging::Set(&pushService);
    android::AndroidServices::Set(androidServices.get());
  }

  std::vector<std::string> EventNames() const {
    std::vector<std::string> out;
    for (auto& e : recorder.events()) out.push_back(e.name);
    return out;
  }

  // Lets the push service finish its deliveries and the main thread run what they posted.
  void Settle(int frames = 3) {
    // Waiting comes before stepping so that posted work is there to run. Further rounds cover push
    // work started by that step.
    for (int i = 0; i < frames; ++i) {
      EXPECT_TRUE(pushService.WaitIdle());
      tw.Step();
    }
  }

  testkit::TestWorld tw{1.0 / 60.0};
  LogCapture log;
  runtime::RecordingAnalytics recorder;
  runtime::SimulatedPushMessaging pushService;
  // Must stay below tw, whose world its initialiser uses.
  std::unique_ptr<runtime::SimulatedAndroid> androidServices = std::make_unique<runtime::SimulatedAndroid>(tw.world());
};

}  // namespace engagementtest
