#pragma once
// The component on the root of a template scene: its design-time events follow the object's
// enabling and disabling.
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"

namespace TesmarGroup::PrefabScenes {

class PrefabScene : public engine::Component {
 public:
  engine::UnityEvent<> OnEnableEvent;
  engine::UnityEvent<> OnDisableEvent;

  bool ActiveSelf() const { return gameObject()->activeSelf(); }
  void SetActive(bool value) { gameObject()->SetActive(value); }

  void OnEnable() override { OnEnableEvent.Invoke(); }
  void OnDisable() override { OnDisableEvent.Invoke(); }

  // Whether the template's root carries this component (checked on an inactive copy).
  static bool IsOnRootOf(const engine::TemplatePtr& prefab);
  // The template itself when its root carries the component, else one that adds it.
  static engine::TemplatePtr EnsureOnRootOf(const engine::TemplatePtr& prefab);
};

}  // namespace TesmarGroup::PrefabScenes
