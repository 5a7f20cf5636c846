/*
 * Checks that process-wide state lasts only as long as the engine that used it. Each TestWorld is
 * one engine; tests put one in an inner scope, change state, let it end and then look at what a
 * second engine sees. The same scopes show the order in which values are destroyed and what
 * happens to actions still queued.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/events.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/player_prefs.h"
#include "platform/push_analytics.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

// The members exist for the whole process, but the values they hold belong to the running engine
// and return to these initial values for the next one.
struct Settings {
  static inline Static<std::string> Host{"default.host"};
  static inline Static<int> Limit{10};
  static inline Static<std::optional<std::string>> Pending;
  static inline Static<Event<>> Changed;
};

std::vector<std::string> g_destroyed;
struct First {
  ~First() { g_destroyed.push_back("first"); }
};
// Its destructor asks for First, which works only because First was made earlier and so is
// destroyed later.
struct Second {
  ~Second() {
    g_destroyed.push_back("second");
    ProcessState::Of<First>();  // still there while later values go
  }
};

class CountingAnalytics : public analytics::IAnalytics {
 public:
  int events = 0;
  void LogEvent(const std::string&) override { ++events; }
  void LogEvent(const std::string&, const std::string&, int64_t) override { ++events; }
};

TEST(ProcessState, EveryEngineStartsFromTheInitialValues) {
  int heard = 0;
  // Declared outside the inner scope because the engine is handed only its address and must not
  // outlive it.
  CountingAnalytics service;
  {
    testkit::TestWorld first;
    EXPECT_EQ(Settings::Host.get(), "default.host");
    Settings::Host = "changed.host";
    Settings::Limit = 3;
    Settings::Pending = "mail";
    Settings::Changed.Subscribe([&] { ++heard; });
    PlayerPrefs::SetInt("k", 1);
    analytics::Analytics::Set(&service);
    EXPECT_EQ(Settings::Host + "/x", "changed.host/x");
    EXPECT_EQ(*Settings::Pending, "mail");
    Settings::Changed.Invoke();
  }
  testkit::TestWorld next;
  EXPECT_EQ(Settings::Host.get(), "default.host");
  EXPECT_EQ(Settings::Limit, 10);
  EXPECT_FALSE(Settings::Pending.has_value());
  Settings::Changed.Invoke();
  // The subscription ended with the first engine, so the count stays at the one raise heard there.
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  EXPECT_FALSE(analytics::Analytics::IsSet());
}

TEST(ProcessState, ValuesGoInTheReverseOrderOfMaking) {
  g_destroyed.clear();
  {
    testkit::TestWorld engine;
    // The first use makes the value, so these two lines fix the order: First, then Second.
    ProcessState::Of<First>();
    ProcessState::Of<Second>();
  }
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"second", "first"}));
}

TEST(ProcessState, OneEngineAtATime) {
  testkit::TestWorld engine;
  EXPECT_THROW(testkit::TestWorld second, std::logic_error);
  // The failed attempt must leave the running engine registered.
  EXPECT_TRUE(ProcessState::EngineRunning());
}

// An action posted for an engine that ended is dropped, not run by the next one.
TEST(ProcessState, PostedActionsDoNotOutliveTheirEngine) {
  int ran = 0;
  {
    testkit::TestWorld engine;
    // Joined but never stepped, so the action is certainly still queued when the engine ends.
    std::thread([&] { MainThread::Post([&] { ++ran; }); }).join();
  }
  testkit::TestWorld next;
  next.Step();
  EXPECT_EQ(ran, 0);
  std::thread([&] { MainThread::Post([&] { ++ran; }); }).join();
  next.Step();
  EXPECT_EQ(ran, 1);
}

}  // namespace
