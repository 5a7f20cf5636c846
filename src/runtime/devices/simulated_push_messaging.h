#pragma once
// The headless push-messaging service. Like the real one it calls its listeners and the
// dependency check's continuation on its own thread: consumers hand their work to the
// main thread. Hosts and tests choose the dependency status, inject messages and read
// the token and the topics.
//
// Tokens: with automatic registration on, the first successful dependency check makes a
// token and delivers it to the token listeners; a listener added while a token exists
// receives it too. RequestToken makes one when there is none; DeleteToken forgets it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/push_analytics.h"

namespace runtime {

class SimulatedPushMessaging final : public push::IPushMessaging {
 public:
  SimulatedPushMessaging();
  ~SimulatedPushMessaging() override;
  SimulatedPushMessaging(const SimulatedPushMessaging&) = delete;
  SimulatedPushMessaging& operator=(const SimulatedPushMessaging&) = delete;

  void SetDependencyStatus(push::DependencyStatus status);
  // Delivers `message` to the message listeners on the service's thread.
  void InjectMessage(push::PushMessage message);
  std::string token() const;
  std::set<std::string> topics() const;
  int tokensIssued() const;
  std::thread::id serviceThread() const { return _worker.get_id(); }
  // Waits until every queued delivery has run; false when `timeout` passed first.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  void SetTokenRegistrationOnInitEnabled(bool enabled) override;
  void CheckAndFixDependencies(std::function<void(push::DependencyStatus)> done) override;
  void SubscribeToTopic(const std::string& topic) override;
  void UnsubscribeFromTopic(const std::string& topic) override;
  int AddTokenReceived(push::TokenListener listener) override;
  // After removal returns, the listener is not running and is never called again
  // (unless removed from inside a listener, which cannot wait for itself).
  void RemoveTokenReceived(int id) override;
  int AddMessageReceived(push::MessageListener listener) override;
  void RemoveMessageReceived(int id) override;
  void RequestToken() override;
  void DeleteToken() override;

 private:
  void Enqueue(std::function<void()> work);
  void Run();
  void DeliverToken(std::string token, int onlyListener = 0);
  std::string MakeTokenLocked();
  void WaitForDelivery();

  mutable std::mutex _mutex;
  std::condition_variable _wake, _idle;
  std::deque<std::function<void()>> _queue;
  bool _busy = false;
  bool _stop = false;
  std::mutex _calling;  // held by the service thread while it calls listeners

  std::map<int, push::TokenListener> _tokenListeners;
  std::map<int, push::MessageListener> _messageListeners;
  int _nextId = 0;
  bool _autoRegistration = true;
  bool _initialised = false;
  push::DependencyStatus _status = push::DependencyStatus::Available;
  std::string _token;
  int _tokensIssued = 0;
  std::set<std::string> _topics;
  std::thread _worker;  // last: starts once everything above exists
};

}  // namespace runtime
