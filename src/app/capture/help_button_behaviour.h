#pragma once
// Opens the help on the very first launch: switches the toggle on its object on once, then
// never again ("FirstLaunch" is stored).
#include "platform/engine/component.h"

class HelpButtonBehaviour : public engine::Component {
 public:
  static constexpr const char* kFirstLaunchKey = "FirstLaunch";
  void Awake() override;
};
