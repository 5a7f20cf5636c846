/*
 * Turns what the runner announces and logs into plain strings that tests compare afterwards. The
 * constructor subscribes both listeners and the destructor removes them, because they capture this
 * and write into its vectors.
 */
#pragma once
// A loaded scene, the runner's change records, and element templates registered by path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TesmarGroup.Runner/runner_events.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "tests/support/world/test_world.h"

namespace runnertest {

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    tw.LoadEmptyScene();
    _changes = TesmarGroup::Runner::RunnerEvents::Changed.Subscribe(
        [this](const std::string& name, const TesmarGroup::Runner::RunnerValue& value) {
          std::string text = std::visit(
              [](const auto& v) {
                // Strings pass through as they are and numbers go through std::to_string, so a
                // health of 0 is recorded as "health=0".
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                  return v;
                else
                  return std::to_string(v);
              },
              value);
          changes.push_back(name + "=" + text);
        });
    _log = engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
  }
  ~RunnerTest() override {
    TesmarGroup::Runner::RunnerEvents::Changed.Unsubscribe(_changes);
    engine::Debug::RemoveListener(_log);
  }

  // A template whose root carries a component of type T, set up by `setup`.
  template <class T, class F>
  static void RegisterElement(const std::string& path, F setup) {
    // The lambda keeps its own copy of setup, since the template may be built after this call has
    // returned.
    engine::Resources::Register(path, [setup](engine::GameObject& root) { setup(*root.AddComponent<T>()); });
  }
  template <class T>
  static void RegisterElement(const std::string& path) {
    RegisterElement<T>(path, [](T&) {});
  }
  // Counts matching lines, not matches: a line that holds the part twice counts once.
  int CountLog(const std::string& part) const {
    int n = 0;
    for (auto& l : log)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }

  // Frames of 0.02 s, so 50 steps make one second.
  testkit::TestWorld tw{0.02};
  std::vector<std::string> changes, log;
  int _changes = 0, _log = 0;
};

}  // namespace runnertest
