/*
 * Runs queued deliveries one at a time on a worker thread, so dependency results, tokens and
 * messages arrive in the order they were enqueued. Public methods change state under _mutex,
 * release it, and then call Enqueue, which takes the same mutex itself. The worker copies the
 * listeners under _mutex but calls them without it, holding only _calling, so a listener may call
 * back into the service. Removal uses _calling to wait for a delivery in progress.
 */
#include "runtime/devices/simulated_push_messaging.h"

#include <exception>
#include <random>

#include "platform/engine/debug.h"

namespace runtime {

SimulatedPushMessaging::SimulatedPushMessaging() : _worker([this] { Run(); }) {}

SimulatedPushMessaging::~SimulatedPushMessaging() {
  push::PushMessaging::Reset(this);
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  // The worker leaves only once the queue is empty, so deliveries already queued still run before
  // the destructor gets past this join.
  _worker.join();
}

void SimulatedPushMessaging::Enqueue(std::function<void()> work) {
  {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(work));
  }
  _wake.notify_one();
}

void SimulatedPushMessaging::Run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
      // The wait also ends on _stop, but remaining work goes first: with two items queued at
      // shutdown, both run before this returns.
      if (_queue.empty()) return;  // stopping with nothing left
      work = std::move(_queue.front());
      _queue.pop_front();
      // Set under the same lock as the pop; otherwise WaitIdle could find an empty queue while
      // this item had yet to run.
      _busy = true;
    }
    {
      std::lock_guard calling(_calling);
      try {
        work();
      } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Push listener failed: ") + e.what());
      } catch (...) { engine::Debug::LogError("Push listener failed"); }
    }
    {
      std::lock_guard lock(_mutex);
      _busy = false;
      if (_queue.empty()) _idle.notify_all();
    }
  }
}

bool SimulatedPushMessaging::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(_mutex);
  return _idle.wait_for(lock, timeout, [this] { return _queue.empty() && !_busy; });
}

void SimulatedPushMessaging::WaitForDelivery() {
  // A listener that removes itself runs on the worker, which already holds _calling; locking it
  // again here would deadlock.
  if (std::this_thread::get_id() == _worker.get_id()) return;
  // Getting the lock means the call that was running has ended. A later delivery looks its
  // listeners up afresh and no longer finds the erased one.
  std::lock_guard wait(_calling);
}

// The caller holds _mutex, which is not recursive. An existing token is returned unchanged and not
// counted again in _tokensIssued.
std::string SimulatedPushMessaging::MakeTokenLocked() {
  if (_token.empty()) {
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device rd;
    std::string t = "headless:";
    for (int i = 0; i < 64; ++i) t.push_back(hex[rd() % 16]);
    _token = std::move(t);
    ++_tokensIssued;
  }
  return _token;
}

void SimulatedPushMessaging::DeliverToken(std::string token, int onlyListener) {
  // The token goes to the listeners there are now; one added later gets its own replay.
  std::vector<int> ids;
  {
    std::lock_guard lock(_mutex);
    // Ids start at 1, so 0 is free to mean every listener.
    for (auto& [id, l] : _tokenListeners)
      if (onlyListener == 0 || id == onlyListener) ids.push_back(id);
  }
  Enqueue([this, token = std::move(token), ids = std::move(ids)] {
    std::vector<push::TokenListener> listeners;
    {
      std::lock_guard lock(_mutex);
      // Looked up again at delivery time, so a listener removed while the token was queued is
      // skipped.
      for (int id : ids)
        if (auto it = _tokenListeners.find(id); it != _tokenListeners.end()) listeners.push_back(it->second);
    }
    for (auto& l : listeners) l(token);
  });
}

void SimulatedPushMessaging::SetDependencyStatus(push::DependencyStatus status) {
  std::lock_guard lock(_mutex);
  _status = status;
}

void SimulatedPushMessaging::InjectMessage(push::PushMessage message) {
  Enqueue([this, message = std::move(message)] {
    std::vector<push::MessageListener> listeners;
    {
      std::lock_guard lock(_mutex);
      // Unlike a token, a message goes to whoever is registered when it is delivered, including
      // listeners added after InjectMessage returned.
      for (auto& [id, l] : _messageListeners) listeners.push_back(l);
    }
    for (auto& l : listeners) l(message);
  });
}

std::string SimulatedPushMessaging::token() const {
  std::lock_guard lock(_mutex);
  return _token;
}

std::set<std::string> SimulatedPushMessaging::topics() const {
  std::lock_guard lock(_mutex);
  return _topics;
}

int SimulatedPushMessaging::tokensIssued() const {
  std::lock_guard lock(_mutex);
  return _tokensIssued;
}

void SimulatedPushMessaging::SetTokenRegistrationOnInitEnabled(bool enabled) {
  std::string token;
  {
    std::lock_guard lock(_mutex);
    _autoRegistration = enabled;
    // Before the first successful dependency check only the flag changes; CheckAndFixDependencies
    // then makes the token.
    if (enabled && _initialised && _token.empty()) token = MakeTokenLocked();
  }
  if (!token.empty()) DeliverToken(std::move(token));
}

void SimulatedPushMessaging::CheckAndFixDependencies(std::function<void(push::DependencyStatus)> done) {
  push::DependencyStatus status;
  std::string token;
  {
    std::lock_guard lock(_mutex);
    status = _status;
    if (status == push::DependencyStatus::Available && !_initialised) {
      _initialised = true;
      if (_autoRegistration) token = MakeTokenLocked();
    }
  }
  // Queued ahead of the token, so the continuation runs before token listeners hear of a token
  // made by this check.
  Enqueue([status, done = std::move(done)] {
    if (done) done(status);
  });
  if (!token.empty()) DeliverToken(std::move(token));
}

void SimulatedPushMessaging::SubscribeToTopic(const std::string& topic) {
  std::lock_guard lock(_mutex);
  _topics.insert(topic);
}

void SimulatedPushMessaging::UnsubscribeFromTopic(const std::string& topic) {
  std::lock_guard lock(_mutex);
  _topics.erase(topic);
}

int SimulatedPushMessaging::AddTokenReceived(push::TokenListener listener) {
  int id;
  std::string token;
  {
    std::lock_guard lock(_mutex);
    id = ++_nextId;
    _tokenListeners.emplace(id, std::move(listener));
    // Read under the lock that adds the listener: a token that exists by now is replayed below,
    // and one made later finds the listener in the map.
    token = _token;
  }
  if (!token.empty()) DeliverToken(std::move(token), id);
  return id;
}

void SimulatedPushMessaging::RemoveTokenReceived(int id) {
  {
    std::lock_guard lock(_mutex);
    _tokenListeners.erase(id);
  }
  WaitForDelivery();
}

int SimulatedPushMessaging::AddMessageReceived(push::MessageListener listener) {
  std::lock_guard lock(_mutex);
  int id = ++_nextId;
  _messageListeners.emplace(id, std::move(listener));
  return id;
}

void SimulatedPushMessaging::RemoveMessageReceived(int id) {
  {
    std::lock_guard lock(_mutex);
    _messageListeners.erase(id);
  }
  WaitForDelivery();
}

void SimulatedPushMessaging::RequestToken() {
  std::string token;
  {
    std::lock_guard lock(_mutex);
    token = MakeTokenLocked();
  }
  DeliverToken(std::move(token));
}

void SimulatedPushMessaging::DeleteToken() {
  std::lock_guard lock(_mutex);
  // Listeners are not told. The next RequestToken makes a fresh token and raises the count of
  // issued ones.
  _token.clear();
}

}  // namespace runtime
