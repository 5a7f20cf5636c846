#pragma once
// Raises a design-time event when its scene starts: what the scene wants done first (the
// first-start check of InitApp).
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class StartHook : public engine::Component {
 public:
  engine::UnityEvent<> onStart;
  void Start() override { onStart.Invoke(); }
};
