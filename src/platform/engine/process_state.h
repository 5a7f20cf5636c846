#pragma once
// Everything process-wide lives in the engine's ProcessState, never in a plain static: the
// registries, the facades' settings, the application classes' static fields. Each kind of
// value has a slot number, handed out once per process; the current engine makes the value
// on first use and destroys it with itself, in the reverse order of making, so a new engine
// starts clean. Outside any engine (tools, early start-up) a fallback state serves that lives
// as long as the process.
//
//   ProcessState::Of<MyRegistry>()           a value keyed by its type
//   static inline Static<std::string> NAME;  a static field whose storage is per engine
//
// A lookup is two loads; making a value takes a lock, so any thread may ask. Values are
// destroyed on the thread that ends the engine, once no other thread may use them.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class ProcessState {
 public:
  static constexpr int kCapacity = 1024;

  // Becomes the current state; one engine at a time.
  ProcessState() {
    ProcessState* expected = nullptr;
    if (!s_current.compare_exchange_strong(expected, this, std::memory_order_acq_rel))
      throw std::logic_error("an engine is already running");
  }
  ~ProcessState() {
    DestroyAll();
    ProcessState* self = this;
    s_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
  }
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  static ProcessState& Current() {
    ProcessState* s = s_current.load(std::memory_order_acquire);
    return s ? *s : Fallback();
  }
  static bool EngineRunning() { return s_current.load(std::memory_order_acquire) != nullptr; }

  static int NewSlotId() {
    const int id = s_nextId.fetch_add(1, std::memory_order_relaxed);
    if (id >= kCapacity) throw std::length_error("too many process-state slots");
    return id;
  }

  // The value of slot `id`, made from `*initial` (or by default) on first use.
  template <class T>
  T& Get(int id, const T* initial = nullptr) {
    void* p = _slots[id].load(std::memory_order_acquire);
    if (!p) [[unlikely]]
      p = Create(id, &Make<T>, initial, &Destroy<T>);
    return *static_cast<T*>(p);
  }

  // The current state's value of type T (give each kind its own type).
  template <class T>
  static T& Of() {
    static const int id = NewSlotId();
    return Current().Get<T>(id);
  }

 private:
  using Maker = void* (*)(const void* initial);
  using Destroyer = void (*)(void*);
  struct FallbackTag {};
  explicit ProcessState(FallbackTag) {}

  static ProcessState& Fallback() {
    static ProcessState* fallback = new ProcessState(FallbackTag{});  // never destroyed: threads may use it at exit
    return *fallback;
  }

  template <class T>
  static void* Make(const void* initial) {
    if constexpr (std::is_copy_constructible_v<T>) {
      if (initial) return new T(*static_cast<const T*>(initial));
    }
    return new T();
  }
  template <class T>
  static void Destroy(void* p) {
    delete static_cast<T*>(p);
  }

  void* Create(int id, Maker make, const void* initial, Destroyer destroy) {
    std::lock_guard lock(_mutex);
    if (void* p = _slots[id].load(std::memory_order_acquire)) return p;
    void* p = make(initial);
    _made.emplace_back(id, destroy);
    _slots[id].store(p, std::memory_order_release);
    return p;
  }

  // A value's destructor may reach other values, even make new ones: those go first.
  void DestroyAll() {
    for (;;) {
      std::pair<int, Destroyer> last;
      {
        std::lock_guard lock(_mutex);
        if (_made.empty()) return;
        last = _made.back();
        _made.pop_back();
      }
      void* p = _slots[last.first].exchange(nullptr, std::memory_order_acq_rel);
      if (p) last.second(p);
    }
  }

  static inline std::atomic<ProcessState*> s_current{nullptr};
  static inline std::atomic<int> s_nextId{0};

  std::atomic<void*> _slots[kCapacity] = {};
  std::mutex _mutex;
  std::vector<std::pair<int, Destroyer>> _made;
};

// Members a Static<T> forwards for the kinds of values that are used as statics; the
// default forwards member access with ->.
template <class Self, class T>
struct StaticApi {
  T* operator->() const { return &static_cast<const Self*>(this)->get(); }
};

template <class Self>
struct StaticApi<Self, std::string> {
  const std::string* operator->() const { return &S(); }
  bool empty() const { return S().empty(); }
  size_t size() const { return S().size(); }
  const char* c_str() const { return S().c_str(); }
  void clear() const { S().clear(); }
  operator std::string_view() const { return S(); }
  friend std::string operator+(const Self& a, const std::string& b) { return a.get() + b; }
  friend std::string operator+(const std::string& a, const Self& b) { return a + b.get(); }
  friend std::string operator+(const Self& a, const char* b) { return a.get() + b; }
  friend std::string operator+(const char* a, const Self& b) { return a + b.get(); }

 private:
  std::string& S() const { return static_cast<const Self*>(this)->get(); }
};

template <class Self, class U>
struct StaticApi<Self, std::optional<U>> {
  U* operator->() const { return &*O(); }
  bool has_value() const { return O().has_value(); }
  U& value() const { return O().value(); }
  template <class V>
  U value_or(V&& fallback) const {
    return O().value_or(std::forward<V>(fallback));
  }
  void reset() const { O().reset(); }
  template <class... A>
  U& emplace(A&&... args) const {
    return O().emplace(std::forward<A>(args)...);
  }

 private:
  std::optional<U>& O() const { return static_cast<const Self*>(this)->get(); }
};

// A static field whose storage is the current engine's: `static inline Static<int> LIMIT{10};`
// reads and assigns like the field it replaces; every engine starts from the initial value.
template <class T>
class Static : public StaticApi<Static<T>, T> {
 public:
  Static() : _id(ProcessState::NewSlotId()) {}
  template <class U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, Static> &&
           std::is_constructible_v<T, U&&>) explicit Static(U&& initial)
      : _id(ProcessState::NewSlotId()), _initial(new T(std::forward<U>(initial))) {}
  Static(const Static&) = delete;
  Static& operator=(const Static&) = delete;

  T& get() const { return ProcessState::Current().Get<T>(_id, _initial); }
  operator T&() const { return get(); }
  T& operator*() const { return get(); }

  template <class U>
  requires std::is_assignable_v<T&, U&&>
  const Static& operator=(U&& value) const {
    get() = std::forward<U>(value);
    return *this;
  }
  template <class U>
  decltype(auto) operator+=(U&& value) const {
    return get() += std::forward<U>(value);
  }
  template <class U>
  decltype(auto) operator-=(U&& value) const {
    return get() -= std::forward<U>(value);
  }
  template <class U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, Static> && requires(const T& t, const U& u) { t == u; }) friend bool
  operator==(const Static& a, const U& b) {
    return a.get() == b;
  }
  explicit operator bool() const requires std::is_constructible_v<bool, const T&> { return static_cast<bool>(get()); }

 private:
  int _id;
  const T* _initial = nullptr;  // never destroyed: a thread may make the value during exit
};

}  // namespace engine
