#pragma once
// Singleton component bases. TesmarGroup::Singleton<T>'s instance lives and dies with its
// scene; TesmarGroup::Utiles::Singleton<T> marks an instance that Instance() binds to
// survive scene loads. A second instance that wakes up destroys itself (not its object).
#include <string>

#include "TesmarGroup.Utility/type_name.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/scene.h"

namespace TesmarGroup {

namespace detail {

template <class T, bool Survive>
class SingletonBase : public engine::Component {
 public:
  static T* Instance() {
    if (_instance) return _instance->Get();
    T* found = engine::SceneManager::FindFirstObjectOfType<T>();
    if (!found) {
      auto* object = engine::GameObject::Create("Singleton of " + Utility::FullTypeName<T>());
      found = object->template AddComponent<T>();
    }
    _instance = found;
    if constexpr (Survive) engine::DontDestroyOnLoad(found->gameObject());
    return found;
  }

 protected:
  virtual void OnAwake() {}

 private:
  void Awake() final {
    if (!_instance || _instance.get() == static_cast<T*>(this))
      _instance = static_cast<T*>(this);
    else
      engine::Object::Destroy(this);  // at the end of the frame
    OnAwake();
  }

  static inline engine::Static<engine::Handle<T>> _instance;
};

}  // namespace detail

template <class T>
class Singleton : public detail::SingletonBase<T, false> {};

namespace Utiles {
template <class T>
class Singleton : public TesmarGroup::detail::SingletonBase<T, true> {};
}  // namespace Utiles

}  // namespace TesmarGroup
