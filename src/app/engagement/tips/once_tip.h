#pragma once
// Tips: one shown once per device on creation, and an object that destroys itself after a
// delay (showing the scan tip as it goes).
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"

class OnceTip : public engine::Component {
 public:
  std::string Name;  // its stored-settings key
  engine::UnityEvent<> show;

  void Awake() override;
  void ShowTip() { show.Invoke(); }
};

class Suicide : public engine::Component {
 public:
  float _delay = 2;
  engine::Handle<engine::GameObject> _scanTip;

  void Start() override;
  void OnDestroy() override;
};
