/*
 * Builds and rearranges the tree of game objects and works out world values from it. An object is
 * owned by its parent's child list or, as a root, by its scene, and Create and SetParent hand that
 * ownership over. Changes of place or activity go through UpdateActiveInHierarchy, which derives
 * the active flag from the parent, wakes or disables the components and carries on into the
 * children. World position, rotation and scale are not stored but computed up the parent chain on
 * each call.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/physics2d.h"
#include "runtime/core/world.h"

namespace engine {

namespace {
World& CurrentWorld() {
  World* w = World::Current();
  if (!w) throw std::logic_error("no current world");
  return *w;
}
}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() {
  // Torn down with its world or scene: no hooks, but nothing may keep pointing here.
  _children.clear();
  // The world drops its pointers while the components still exist; they are freed only afterwards.
  if (World* w = World::Current())
    for (auto& c : _components) w->ForgetComponent(c.get());
  _components.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = owned.get();
  if (parent) {
    raw->_parent = parent;
    raw->SetSceneRecursive(parent->_scene);
    parent->_children.push_back(std::move(owned));
  } else {
    Scene* scene = CurrentWorld().creationScene();
    if (!scene) throw std::logic_error("no active scene to create an object in");
    scene->AddRoot(std::move(owned));
  }
  detail::HierarchyChanged();
  // Needs the parent and scene set above, since the active flag is derived from them.
  raw->UpdateActiveInHierarchy();
  return raw;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  _scene = scene;
  for (auto& c : _children) c->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == _parent) return;
  // Walks up from the new parent; meeting this object would make a cycle, and parent == this is
  // caught too. Nothing has been detached yet, so a refusal leaves the tree unchanged.
  for (GameObject* p = parent; p; p = p->_parent)
    if (p == this) throw std::invalid_argument("an object cannot become its own descendant");
  std::unique_ptr<GameObject> owned;
  if (_parent) {
    auto& siblings = _parent->_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
    // Ownership is taken out before the slot is erased, otherwise the erase would destroy this
    // object.
    owned = std::move(*it);
    siblings.erase(it);
  } else if (_scene) {
    owned = _scene->TakeRoot(this);
  }
  if (!owned) throw std::logic_error("object has no owner");
  if (parent) {
    _parent = parent;
    SetSceneRecursive(parent->_scene);
    parent->_children.push_back(std::move(owned));
  } else {
    Scene* scene = _scene ? _scene : CurrentWorld().creationScene();
    scene->AddRoot(std::move(owned));
  }
  detail::HierarchyChanged();
  UpdateActiveInHierarchy();
}

// Goes down one child name per step: "a/b" looks for "a" here, then "b" in it. The first child of
// a name that is not being destroyed is taken, with no return to a later namesake. An empty path
// gives this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* node = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& child : node->_children)
      if (child->name() == head && !child->IsDestroyRequested()) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    node = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(node);
}

// Starts with the root's own name, whereas Find starts at the children of the object it is called
// on.
std::string GameObject::path() const {
  std::string out = name();
  for (const GameObject* p = _parent; p; p = p->_parent) out = p->name() + "/" + out;
  return out;
}

namespace {
Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vector3 Unscale(Vector3 a, Vector3 b) {
  // A zero scale has no inverse, so that axis becomes 0 instead of infinity or NaN.
  auto div = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  // Half the angle in radians: 90 degrees gives about 0.785. The axis must have length 1 for the
  // result to be a unit quaternion.
  const float half = degrees * 3.14159265358979f / 360.0f;
  const float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
  const Quaternion p{v.x, v.y, v.z, 0};
  const Quaternion r = *this * p * Inverse();
  return {r.x, r.y, r.z};
}

Vector3 GameObject::position() const {
  if (!_parent) return localPosition;
  // Scale, then rotate, then move: with an unrotated parent at (10, 0, 0) of scale 2, local (1, 0,
  // 0) lies at (12, 0, 0).
  return _parent->position() + _parent->rotation().Rotate(Scale(_parent->lossyScale(), localPosition));
}

void GameObject::SetPosition(Vector3 world) {
  if (!_parent) {
    localPosition = world;
    return;
  }
  // Undoes the steps of position() in reverse: for x 12 that is 12 - 10 = 2, then 2 / 2 = 1.
  const Vector3 relative = _parent->rotation().Inverse().Rotate(world - _parent->position());
  localPosition = Unscale(relative, _parent->lossyScale());
}

Quaternion GameObject::rotation() const { return _parent ? _parent->rotation() * localRotation : localRotation; }

void GameObject::SetRotation(Quaternion world) {
  localRotation = _parent ? _parent->rotation().Inverse() * world : world;
}

Vector3 GameObject::lossyScale() const { return _parent ? Scale(_parent->lossyScale(), localScale) : localScale; }

void GameObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  const bool parentActive = _parent ? _parent->_activeInHierarchy : (_scene && _scene->isLoaded());
  const bool now = _activeSelf && parentActive;
  // Children depend on this object only through the flag, so an unchanged flag ends the walk here.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  detail::HierarchyChanged();
  if (now) {
    // Awake and OnEnable per component, then the children. A hook may add components
    // or change this object; the flags keep every hook to one call.
    for (size_t i = 0; i < _components.size() && _activeInHierarchy; ++i) {
      Component* c = _components[i].get();
      if (!c->IsDestroyRequested()) c->Wake();
    }
  } else {
    // Counts by index because a hook may add components, which can move the vector's storage.
    for (size_t i = 0; i < _components.size(); ++i) _components[i]->DeliverDisable();
  }
  for (size_t i = 0; i < _children.size(); ++i) _children[i]->UpdateActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> component, unsigned hooks) {
  Component* c = component.get();
  c->_gameObject = this;
  c->_hooks = hooks;
  if (_components.empty()) _components.reserve(4);  // objects carry a few components: grown once
  _components.push_back(std::move(component));
  detail::HierarchyChanged();
  World* w = World::Current();
  // The hook bit vouches for the cast, so HookCollider must be set only for components derived
  // from Collider2D. The collider is registered before Wake runs its hooks.
  if ((hooks & HookCollider) && w) w->AddCollider(static_cast<Collider2D*>(c));
  if (_activeInHierarchy) c->Wake();  // otherwise it wakes when the object first becomes active
}

}  // namespace engine
