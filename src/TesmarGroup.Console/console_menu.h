#pragma once
// Opens the console: five fingers all moving on the screen, or the console key on a keyboard.
// The console's own close button hides it again.
#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"

namespace TesmarGroup::Console {

class ConsoleMenu : public engine::Component {
 public:
  engine::Handle<engine::GameObject> canvas;
  engine::KeyCode consoleKey = engine::KeyCode::RightControl;

  void Awake() override;
  void Update() override;
  void Close();
};

// Marks the console's button bar.
class ConsoleButtons : public engine::Component {};

}  // namespace TesmarGroup::Console
