/*
 * Owns an engine world driven by a manual clock, together with a temporary folder that serves as
 * the application's data path. Time moves on as the stepping methods run frames, each with an
 * upper bound.
 */
#include "tests/support/world/test_world.h"

#include <random>
#include <stdexcept>
#include <thread>

namespace testkit {

namespace {
std::filesystem::path MakeTempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = std::filesystem::temp_directory_path() / ("companion-test-" + std::to_string(rd()));
    // create_directory returns false when the folder already exists, so another random name is
    // tried.
    if (std::filesystem::create_directory(p)) return p;
  }
  throw std::runtime_error("cannot create a temporary folder");
}
}  // namespace

TestWorld::TestWorld(double frameSeconds) {
  auto clock = std::make_unique<runtime::ManualClock>(frameSeconds);
  // Kept before the move; the pointer stays usable only while the world that owns the clock lives.
  _clock = clock.get();
  _world = std::make_unique<engine::World>(std::move(clock));
  _dataDir = MakeTempDir();
  engine::Application::SetPersistentDataPath(_dataDir.string());
}

TestWorld::~TestWorld() {
  // The world goes first, so that nothing in it still uses the folder being removed. The error
  // code keeps a failed removal from throwing.
  _world.reset();
  std::error_code ec;
  std::filesystem::remove_all(_dataDir, ec);
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) _world->Step();
}

bool TestWorld::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    _world->Step();
  }
  // Checks once more, as the last frame may have met the condition; with `maxFrames` 0 this is the
  // only check.
  return done();
}

bool TestWorld::StepUntilAnswered(const std::function<bool()>& done, int maxFrames,
                                  std::chrono::microseconds realPerFrame) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    _world->Step();
    std::this_thread::sleep_for(realPerFrame);
  }
  return done();
}

void TestWorld::StepFor(double seconds) {
  // The small margin absorbs rounding: sixty steps of 1/60 may sum to just under 1.0 and would
  // otherwise cost a 61st frame.
  const double until = engine::Time::unscaledTime() + seconds - 1e-9;
  for (int guard = 0; engine::Time::unscaledTime() < until && guard < 10'000'000; ++guard) _world->Step();
}

void TestWorld::SetOnline(bool online) {
  engine::Application::SetInternetReachability(online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                      : engine::NetworkReachability::NotReachable);
}

engine::Scene& TestWorld::LoadEmptyScene(const std::string& name) {
  engine::SceneManager::RegisterScene(name, [](engine::Scene&) {});
  engine::SceneManager::LoadScene(name);
  _world->Step();
  return *engine::SceneManager::GetSceneByName(name);
}

}  // namespace testkit
