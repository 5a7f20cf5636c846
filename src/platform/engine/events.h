#pragma once
// Two kinds of events. UnityEvent: a design-time list of callbacks that code raises
// without knowing its listeners. Event: a code-level event whose subscriber list is
// replaced atomically, so raising it while subscribers come and go is safe, and whose
// subscriptions can be tied to a component and end with it.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"

namespace engine {

// The one argument of a design-time event's call.
using OperationArgument = std::variant<std::monostate, std::string, int, float, bool>;

struct OperationInfo;

// A listener that content set up rather than code: an operation of a component, called with a
// fixed argument or the event's own values. Plain data kept in the event's list itself: a built
// list view has one per row, and a std::function would put each on the heap.
template <class... Args>
struct ContentListener {
  void (*invoke)(const ContentListener& self, Args... args) = nullptr;
  Handle<Component> target;
  const OperationInfo* operation = nullptr;
  OperationArgument fixed;
  bool passEventValue = false;
};

template <class... Args>
class UnityEvent {
 public:
  using Callback = std::function<void(Args...)>;
  void AddListener(Callback cb) { _listeners.emplace_back(std::in_place_index<0>, std::move(cb)); }
  // Called in turn with the listeners code adds, in the order they were added.
  void AddContentListener(ContentListener<Args...> listener) {
    _listeners.emplace_back(std::in_place_index<1>, std::move(listener));
  }
  void RemoveAllListeners() { _listeners.clear(); }
  int listenerCount() const { return static_cast<int>(_listeners.size()); }
  void Invoke(Args... args) const {
    auto copy = _listeners;  // a listener may change the list
    for (auto& listener : copy) {
      if (listener.index() == 1) {
        const ContentListener<Args...>& l = *std::get_if<1>(&listener);
        l.invoke(l, args...);
      } else if (const Callback& cb = *std::get_if<0>(&listener)) {
        cb(args...);
      }
    }
  }

 private:
  using Listener = std::variant<Callback, ContentListener<Args...>>;
  std::vector<Listener, detail::Recycled<Listener>> _listeners;
};

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;
  using Id = int;

  Id Subscribe(Callback cb) { return Add(std::move(cb), {}); }
  // The subscription ends when `owner` is destroyed.
  Id Subscribe(Component* owner, Callback cb) { return Add(std::move(cb), Handle<Component>(owner)); }
  void Unsubscribe(Id id) {
    Replace([id](List& l) { std::erase_if(l, [id](const Entry& e) { return e.id == id; }); });
  }
  void UnsubscribeAll(Component* owner) {
    Replace(
        [owner](List& l) { std::erase_if(l, [owner](const Entry& e) { return e.bound && e.owner.Get() == owner; }); });
  }
  void Clear() { std::atomic_store(&_list, std::shared_ptr<const List>()); }
  int subscriberCount() const {
    auto l = std::atomic_load(&_list);
    return l ? static_cast<int>(l->size()) : 0;
  }

  void Invoke(Args... args) const {
    auto snapshot = std::atomic_load(&_list);
    if (!snapshot) return;
    bool stale = false;
    for (auto& e : *snapshot) {
      if (e.bound && !e.owner) {
        stale = true;
        continue;
      }
      e.cb(args...);
    }
    if (stale)
      const_cast<Event*>(this)->Replace(
          [](List& l) { std::erase_if(l, [](const Entry& e) { return e.bound && !e.owner; }); });
  }

 private:
  struct Entry {
    Id id;
    Callback cb;
    Handle<Component> owner;
    bool bound;
  };
  using List = std::vector<Entry>;

  Id Add(Callback cb, Handle<Component> owner) {
    Id id = ++_nextId;
    bool bound = static_cast<bool>(owner);
    Replace([&](List& l) { l.push_back(Entry{id, std::move(cb), std::move(owner), bound}); });
    return id;
  }
  template <class F>
  void Replace(F&& edit) {
    auto current = std::atomic_load(&_list);
    for (;;) {
      auto next = std::make_shared<List>(current ? *current : List{});
      edit(*next);
      std::shared_ptr<const List> desired = std::move(next);
      if (std::atomic_compare_exchange_weak(&_list, &current, desired)) return;
    }
  }

  std::shared_ptr<const List> _list;
  std::atomic<int> _nextId{0};
};

// An Event kept as a static field (`static inline Static<Event<>> OnChanged;`): its
// subscribers belong to the running engine.
template <class Self, class... Args>
struct StaticApi<Self, Event<Args...>> {
  using Id = typename Event<Args...>::Id;
  using Callback = typename Event<Args...>::Callback;
  Event<Args...>* operator->() const { return &E(); }
  Id Subscribe(Callback cb) const { return E().Subscribe(std::move(cb)); }
  Id Subscribe(Component* owner, Callback cb) const { return E().Subscribe(owner, std::move(cb)); }
  void Unsubscribe(Id id) const { E().Unsubscribe(id); }
  void UnsubscribeAll(Component* owner) const { E().UnsubscribeAll(owner); }
  void Clear() const { E().Clear(); }
  int subscriberCount() const { return E().subscriberCount(); }
  void Invoke(Args... args) const { E().Invoke(args...); }

 private:
  Event<Args...>& E() const { return static_cast<const Self*>(this)->get(); }
};

}  // namespace engine
