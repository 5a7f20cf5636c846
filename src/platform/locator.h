#pragma once
// One locator per platform service: hosts and tests install an implementation, callers
// ask for it at each use and keep no reference. With nothing installed, callers get a
// null implementation that does nothing and answers "no", so a missing device is never
// a crash. What is installed belongs to the running engine: a new engine starts empty.
#include <atomic>

#include "platform/engine/process_state.h"

namespace platform {

template <class Interface, class Null>
class Locator {
 public:
  static Interface& Get() {
    Interface* current = Current().load(std::memory_order_acquire);
    return current ? *current : NullInstance();
  }
  static bool IsSet() { return Current().load(std::memory_order_acquire) != nullptr; }
  // Returns the implementation that was installed before; null uninstalls.
  static Interface* Set(Interface* implementation) {
    return Current().exchange(implementation, std::memory_order_acq_rel);
  }
  // Uninstalls `implementation` if it is the current one (an owner going away).
  static void Reset(Interface* implementation) {
    Interface* expected = implementation;
    Current().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }

 private:
  static Interface& NullInstance() {
    static Null instance;
    return instance;
  }
  struct Installed {
    std::atomic<Interface*> implementation{nullptr};
  };
  static std::atomic<Interface*>& Current() { return engine::ProcessState::Of<Installed>().implementation; }
};

}  // namespace platform
