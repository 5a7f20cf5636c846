#pragma once
// One locator per platform service: hosts and tests install an implementation, callers
// ask for it at each use and keep no reference. With nothing installed, callers get a
// null implementation that does nothing and answers "no", so a missing device is never
// a crash.
#include <atomic>

namespace platform {

template <class Interface, class Null>
class Locator {
 public:
  static Interface& Get() {
    Interface* current = _current.load(std::memory_order_acquire);
    return current ? *current : NullInstance();
  }
  static bool IsSet() { return _current.load(std::memory_order_acquire) != nullptr; }
  // Returns the implementation that was installed before; null uninstalls.
  static Interface* Set(Interface* implementation) {
    return _current.exchange(implementation, std::memory_order_acq_rel);
  }
  // Uninstalls `implementation` if it is the current one (an owner going away).
  static void Reset(Interface* implementation) {
    Interface* expected = implementation;
    _current.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }

 private:
  static Interface& NullInstance() {
    static Null instance;
    return instance;
  }
  static inline std::atomic<Interface*> _current{nullptr};
};

}  // namespace platform
