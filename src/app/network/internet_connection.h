#pragma once
// Whether the device has a network path, a popup variant of the question, and a notification
// that runs waiting actions, in order and once, when the device is back online.
#include <functional>
#include <vector>

#include "platform/engine/task.h"

namespace TesmarGroup::Utiles {

class InternetConnection {
 public:
  InternetConnection() = delete;

  using Action = std::function<void()>;
  static constexpr int MillisecondsDelay = 3000;

  // No server is contacted: the device's reachability only.
  static bool IsNetworkAvailable();
  // When offline, also shows "TextOkeyPopup" saying so.
  static bool IsNetworkAvailableWithPopup();

  // The notification. Adding appends to Actions and starts the waiting loop (online, the
  // action runs during the addition). An action added by function can be removed by it.
  class ConnectEvent {
   public:
    void Add(Action action);
    void Add(void (*action)());
    void Remove(void (*action)());
    ConnectEvent& operator+=(void (*action)()) {
      Add(action);
      return *this;
    }
    ConnectEvent& operator-=(void (*action)()) {
      Remove(action);
      return *this;
    }
    ConnectEvent& operator+=(Action action) {
      Add(std::move(action));
      return *this;
    }
  };
  static inline ConnectEvent OnConnectToInternet;

  // Start-up hook: renews the cancellation source and listens for application quit.
  static void Init();

  static size_t ActionCount();
  static bool IsWaiting();

 private:
  static engine::Task<void> CheckConnection(engine::CancellationToken token);
  static void OnApplicationQuitting();
  static void UpdateToken();
};

}  // namespace TesmarGroup::Utiles
