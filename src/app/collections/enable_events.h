#pragma once
// Design-time events of a view's object coming and going: what a screen checks each time it is
// shown (the AR view's permission prompt).
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class EnableEvents : public engine::Component {
 public:
  engine::UnityEvent<> onEnable;
  engine::UnityEvent<> onDisable;

  void OnEnable() override { onEnable.Invoke(); }
  void OnDisable() override { onDisable.Invoke(); }
};
