#pragma once
// Base of every engine object, and checked handles that read as empty once their
// target is destroyed ("a destroyed object compares equal to null").
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

namespace detail {
struct Life {
  bool alive = true;
};

// Memory recycled per size on the thread that frees it: engine objects and their small lists
// come and go by the thousand (a list's rows rebuilt), and the general allocator pays for each.
void* TakeMemory(std::size_t size);
void GiveMemory(void* memory, std::size_t size) noexcept;

template <class T>
struct Recycled {
  using value_type = T;
  Recycled() = default;
  template <class U>
  Recycled(const Recycled<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(TakeMemory(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t n) noexcept { GiveMemory(memory, n * sizeof(T)); }
  template <class U>
  bool operator==(const Recycled<U>&) const noexcept {
    return true;
  }
};

// Even while nobody asked since the last change; odd once something changed since the last read.
// A change only marks it: a locked add for each of the many changes of a built tree would drain
// the stores of the objects being made, and only the rare reads need a new value.
inline std::atomic<uint64_t> hierarchyGeneration{0};
// Called wherever the hierarchy, an object's activity, its set of components or whether one of
// them takes part (enabled, awoken, destroyed) changes.
inline void HierarchyChanged() {
  if (!(hierarchyGeneration.load(std::memory_order_relaxed) & 1))
    hierarchyGeneration.fetch_or(1, std::memory_order_relaxed);
}
}  // namespace detail

// Changes whenever the shape of the scenes may have changed (see detail::HierarchyChanged): a
// cache of a tree's shape holds while it stays the same.
inline uint64_t HierarchyGeneration() {
  uint64_t generation = detail::hierarchyGeneration.load(std::memory_order_relaxed);
  while (generation & 1)
    if (detail::hierarchyGeneration.compare_exchange_weak(generation, generation + 1, std::memory_order_relaxed))
      return generation + 1;
  return generation;
}

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return _name; }
  void set_name(std::string name) { _name = std::move(name); }
  uint64_t GetInstanceID() const { return _id; }

  // Destruction is deferred to the end of the frame; until then the object stays usable.
  static void Destroy(Object* object);
  bool IsDestroyRequested() const { return _destroyRequested; }

  // From recycled memory (detail::TakeMemory).
  static void* operator new(std::size_t size) { return detail::TakeMemory(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { detail::GiveMemory(memory, size); }

  // Made when a handle first asks (on the object's own thread, as all its use): most objects
  // are never referred to by a handle.
  const std::shared_ptr<detail::Life>& life() const {
    if (!_life) _life = std::allocate_shared<detail::Life>(detail::Recycled<detail::Life>(), detail::Life{!_dead});
    return _life;
  }

 protected:
  explicit Object(std::string name = {});
  void MarkDead() {
    _dead = true;
    if (_life) _life->alive = false;
  }

 private:
  friend class World;
  std::string _name;
  uint64_t _id;
  bool _destroyRequested = false;
  bool _dead = false;
  mutable std::shared_ptr<detail::Life> _life;
};

// A handle that reads as empty once its object is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : _ptr(object), _life(object ? object->life() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }
  void Reset() {
    _ptr = nullptr;
    _life.reset();
  }

 private:
  T* _ptr = nullptr;
  std::shared_ptr<const detail::Life> _life;
};

}  // namespace engine
