#pragma once
// The whole engine for a test: manual clock, temporary data folder, switchable reachability,
// and frame stepping that is always bounded so no test can hang. Every process-wide value
// (registries, log secrets and listeners, stored settings, installed services, the
// application's statics) belongs to it, so each test starts clean and nothing needs undoing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "runtime/core/clocks.h"
#include "runtime/core/world.h"

namespace testkit {

class TestWorld {
 public:
  explicit TestWorld(double frameSeconds = 1.0 / 60.0);
  ~TestWorld();

  engine::World& world() { return *_world; }
  runtime::ManualClock& clock() { return *_clock; }
  const std::filesystem::path& dataDir() const { return _dataDir; }

  void Step(int frames = 1);
  // Steps until `done` holds, at most `maxFrames`; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
  // Steps frames at the clock's rate until `seconds` of frame time have passed.
  void StepFor(double seconds);
  // Like StepUntil, with `realPerFrame` of real time after each frame so that a server or a
  // worker thread can answer meanwhile; at most `maxFrames`.
  bool StepUntilAnswered(const std::function<bool()>& done, int maxFrames = 4000,
                         std::chrono::microseconds realPerFrame = std::chrono::microseconds(300));
  // Starts `task`, steps until it is done (as StepUntilAnswered) and gives its result; a task
  // that does not finish fails the test and rethrows "Task is not finished".
  template <class T>
  decltype(auto) Await(engine::Task<T>& task, int maxFrames = 4000) {
    task.Start();
    EXPECT_TRUE(StepUntilAnswered([&] { return task.IsDone(); }, maxFrames)) << "task did not finish";
    return task.Result();
  }
  void SetOnline(bool online);

  // An empty scene, loaded and active, registered under `name`.
  engine::Scene& LoadEmptyScene(const std::string& name = "Test");

 private:
  runtime::ManualClock* _clock;
  std::unique_ptr<engine::World> _world;
  std::filesystem::path _dataDir;
};

}  // namespace testkit
