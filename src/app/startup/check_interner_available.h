#pragma once
// Turns connectivity changes into design-time events, checked on every physics step. The
// first step always fires one of them.
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class CheckInternerAvailable : public engine::Component {
 public:
  engine::UnityEvent<> OnHasIntenetConnection;
  engine::UnityEvent<> NoIntenetConnection;

  void Awake() override;
  void FixedUpdate() override;

 private:
  bool _currentStateInternet = false;
  bool _newStateInternet = false;
};
