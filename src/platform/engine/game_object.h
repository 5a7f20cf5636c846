#pragma once
// Scene objects: a name, active flags, a place in a hierarchy, a layer, a position,
// and the components they own.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace engine {

class Scene;

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
  friend bool operator==(Vector3, Vector3) = default;
};

// A rotation as a unit quaternion.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  static Quaternion Identity() { return {}; }
  // Rotation of `degrees` about the unit axis (x, y, z).
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation about z, then x, then y, in degrees.
  static Quaternion Euler(Vector3 degrees);
  Vector3 eulerAngles() const;
  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  Vector3 Rotate(Vector3 v) const;
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  friend bool operator==(Quaternion, Quaternion) = default;
};

class GameObject final : public Object {
 public:
  // A new object at the root of the active scene, or under `parent` (in its scene).
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  ~GameObject() override;

  Scene* scene() const { return _scene; }
  GameObject* parent() const { return _parent; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }
  int childCount() const { return static_cast<int>(_children.size()); }
  GameObject* GetChild(int index) const { return _children.at(index).get(); }
  // Moves this object (with its subtree) under `parent`, or to its scene's root when null.
  void SetParent(GameObject* parent);
  // A descendant by names joined with "/", e.g. "Panel/Button".
  GameObject* Find(std::string_view path) const;
  // Names from the scene root joined with "/".
  std::string path() const;
  // The place among its siblings (or its scene's roots); later siblings draw over earlier ones.
  int GetSiblingIndex() const;
  // Moves it to `index` among its siblings; an index past the end makes it the last.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool value);

  int layer = 0;
  std::string tag;
  // Translation, rotation and scale relative to the parent, composed as the engine does:
  // a child's world position is the parent's position plus the parent's rotation of the
  // parent-scaled local position.
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};
  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 lossyScale() const;
  // The local rotation as angles in degrees about z, then x, then y (each read in 0..360).
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(Vector3 degrees);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), HooksOf<T>());
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || _activeInHierarchy)
      if (auto* t = GetComponent<T>()) return t;
    for (auto& child : _children)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->_parent)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (auto* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }

  using ComponentList = std::vector<std::unique_ptr<Component>, detail::Recycled<std::unique_ptr<Component>>>;
  const ComponentList& components() const { return _components; }

 private:
  friend class Scene;
  friend class World;
  friend class Component;
  friend void DontDestroyOnLoad(GameObject* object);
  explicit GameObject(std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || _activeInHierarchy)
      for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : _children) child->template CollectInChildren<T>(out, includeInactive);
  }

  void Attach(std::unique_ptr<Component> component, unsigned hooks);
  void UpdateActiveInHierarchy();
  void SetSceneRecursive(Scene* scene);

  Scene* _scene = nullptr;
  GameObject* _parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> _children;
  ComponentList _components;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;  // true once placed in a loaded scene under active parents
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace engine
