#pragma once
// Components: behaviour attached to a scene object, called by the frame loop through
// a closed set of hooks in the engine's order.
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/task.h"

namespace engine {

class GameObject;
class Collider2D;

struct Collision2D {
  Collider2D* collider = nullptr;    // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
};

// Which hooks a component type overrides, found at compile time so the frame loop
// visits only the components that have work in a phase.
enum HookMask : unsigned {
  HookUpdate = 1u << 0,
  HookLateUpdate = 1u << 1,
  HookFixedUpdate = 1u << 2,
  HookCollider = 1u << 3,  // a Collider2D, which the world's physics tracks
};

// The handle of a frame-stepped routine started on a component.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(detail::ContextRef c) : _context(std::move(c)) {}
  bool running() const { return _context && !_context->stopped(); }
  void Stop() {
    if (_context) _context->Stop();
  }
  explicit operator bool() const { return static_cast<bool>(_context); }

 private:
  detail::ContextRef _context;
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return _gameObject; }
  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Starts a routine that resumes in the frame loop and stops when this component is
  // disabled or destroyed.
  Coroutine StartCoroutine(Task<void> routine, std::string label = {});
  void StopCoroutine(Coroutine& routine);
  void StopAllCoroutines();

  // Hooks, in the order the engine calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerStay2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  void Wake();  // Awake once, then OnEnable when enabled and active
  void DeliverEnable();
  void DeliverDisable();
  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable delivered and OnDisable not yet
  unsigned _hooks = 0;
  int _slot[3] = {-1, -1, -1};  // index in each phase list of the world
  std::vector<detail::ContextRef> _routines;
};

template <class T>
constexpr unsigned HooksOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= HookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= HookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= HookFixedUpdate;
  // Known from the type, so that adding or forgetting a component needs no cast.
  if constexpr (std::is_base_of_v<Collider2D, T>) m |= HookCollider;
  return m;
}

}  // namespace engine
