#pragma once
// The locked queue through which other threads hand work to the main thread. The
// frame loop drains it once per frame.
#include <functional>

namespace engine {

class MainThread {
 public:
  // Safe from any thread; the action runs on the main thread in the next frame.
  static void Post(std::function<void()> action);
  static bool IsMainThread();
};

}  // namespace engine
