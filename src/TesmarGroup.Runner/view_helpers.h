#pragma once
// Small pieces a game's screen wires to its events: a number shown as text, an object shown
// and hidden.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Runner {

class NumberText : public engine::Component {
 public:
  engine::Handle<engine::Text> text;
  std::string prefix;
  void SetNumber(int value);
};

class ActiveSwitch : public engine::Component {
 public:
  void Show();
  void Hide();
};

}  // namespace TesmarGroup::Runner
