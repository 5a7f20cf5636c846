/*
 * Drives a component through waking, enabling and disabling, and ties its coroutines to that. Wake
 * and SetEnabled both end in DeliverEnable or DeliverDisable, which use _enabledCalled to pair
 * OnEnable with OnDisable and keep the current world informed. Coroutines start only on an active,
 * enabled and awoken component, and stop when it is disabled or destroyed.
 */
#include "runtime/core/world.h"

namespace engine {

Component::~Component() {
  for (auto& r : _routines) r->Stop();
}

bool Component::isActiveAndEnabled() const {
  return _enabled && _gameObject && _gameObject->activeInHierarchy() && !IsDestroyRequested() && _awoken;
}

void Component::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  detail::HierarchyChanged();
  // Without an active object and an earlier Awake no hook is due yet; the new flag is read when
  // the component wakes.
  if (!_gameObject || !_gameObject->activeInHierarchy() || !_awoken) return;
  if (value)
    DeliverEnable();
  else
    DeliverDisable();
}

// Hooks may add components or change the object, so every step re-checks its flags and
// each hook runs at most once per change.
void Component::Wake() {
  if (!_awoken) {
    // Set before the hook runs, so a nested Wake skips Awake, and Awake itself can already start
    // coroutines.
    _awoken = true;
    detail::HierarchyChanged();
    Awake();
  }
  DeliverEnable();
}

void Component::DeliverEnable() {
  if (_enabledCalled || !_enabled || IsDestroyRequested() || !_gameObject || !_gameObject->activeInHierarchy()) return;
  _enabledCalled = true;
  OnEnable();
  // OnEnable may have disabled the component again, which clears the flag; the world is then not
  // told of it.
  if (World* w = World::Current(); w && _enabledCalled) w->OnComponentEnabled(this);
}

void Component::DeliverDisable() {
  if (!_enabledCalled) return;
  _enabledCalled = false;
  if (World* w = World::Current()) w->OnComponentDisabled(this);
  StopAllCoroutines();
  OnDisable();
}

Coroutine Component::StartCoroutine(Task<void> routine, std::string label) {
  if (!isActiveAndEnabled()) {
    Debug::LogError("Coroutine couldn't be started because the the game object '" +
                    (_gameObject ? _gameObject->name() : std::string("?")) + "' is inactive!");
    return {};
  }
  std::erase_if(_routines, [](const detail::ContextRef& r) { return r->stopped(); });
  auto ctx = routine.Launch(this, std::move(label));
  if (ctx && !ctx->stopped()) _routines.push_back(ctx);
  return Coroutine(std::move(ctx));
}

void Component::StopCoroutine(Coroutine& routine) { routine.Stop(); }

void Component::StopAllCoroutines() {
  // The list is moved out first, so the loop does not depend on _routines staying unchanged while
  // Stop runs.
  auto routines = std::move(_routines);
  _routines.clear();
  for (auto& r : routines) r->Stop();
}

}  // namespace engine
