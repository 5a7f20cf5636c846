#pragma once
// A holder that downloads one resource once, however many callers ask while it loads, and
// keeps it. The load runs in the frame loop; a holder discarded meanwhile is never touched
// again by it, and its loaded resource is released on a later frame, not on the spot.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/task.h"
#include "platform/web.h"

template <class T>
class OnlineResource {
 public:
  using Callback = std::function<void(T)>;

  explicit OnlineResource(std::string url) : _url(std::move(url)) {}
  virtual ~OnlineResource() {
    *_alive = false;
    if (_resource) engine::MainThread::Post([resource = std::exchange(_resource, T{})]() mutable { resource = T{}; });
  }
  OnlineResource(const OnlineResource&) = delete;
  OnlineResource& operator=(const OnlineResource&) = delete;

  const std::string& Url() const { return _url; }
  bool IsLoading() const { return _alreadyLoading; }
  const T& resource() const { return _resource; }

  // Calls `callback` with the resource, downloading it first when needed: at once when it is
  // already here (or the URL is empty, with nothing), else on the main thread once the load ends.
  void GetResource(Callback callback) {
    _callbackStack.push_back(std::move(callback));
    if (_alreadyLoading) return;
    _alreadyLoading = true;
    if (_resource || _url.empty()) {
      _alreadyLoading = false;
      InvokeCallbacks();
      return;
    }
    Load(this, _alive).Forget("OnlineResource " + _url);
  }

  // A callback may ask again or discard the holder: it works on copies.
  void InvokeCallbacks() {
    auto callbacks = std::exchange(_callbackStack, {});
    T resource = _resource;
    for (auto& callback : callbacks) callback(resource);
  }

 protected:
  virtual engine::WebRequest GetWebRequest(const std::string& url) = 0;
  // Null when the request holds no usable resource.
  virtual T GetResourceFromRequest(const engine::WebRequest& request) = 0;
  virtual void CacheResource(std::span<const uint8_t> data, const std::string& url) = 0;

 private:
  static engine::Task<void> Load(OnlineResource* self, std::shared_ptr<bool> alive) {
    engine::WebRequest request = self->GetWebRequest(self->_url);
    auto operation = request.SendWebRequest();
    while (!operation.isDone()) {
      co_await engine::NextFrame();
      if (!*alive) co_return;  // discarded while loading
    }
    if (!*alive) co_return;
    if (request.error().empty()) {
      try {
        self->_resource = self->GetResourceFromRequest(request);
        // Only bytes that made a resource are kept: one bad answer must not be served for good.
        if (self->_resource) self->CacheResource(request.downloadHandler()->data(), self->_url);
      } catch (const std::exception& e) { engine::Debug::LogError("Error loading " + self->_url + ": " + e.what()); }
    }
    // Cleared first, so that a callback asking again starts a new load instead of waiting forever.
    self->_alreadyLoading = false;
    self->InvokeCallbacks();
  }

  std::string _url;
  T _resource{};
  bool _alreadyLoading = false;
  std::vector<Callback> _callbackStack;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
