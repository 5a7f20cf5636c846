#pragma once
// Makes the console from the built-in template "ApplicationConsole/Console" once per run and
// keeps it across scene changes.
#include "platform/engine/game_object.h"

namespace TesmarGroup::Console {

class ConsoleCreator {
 public:
  static constexpr const char* TemplatePath = "ApplicationConsole/Console";
  static void Initialize();
  static void DisableConsole();
  static engine::GameObject* Instance();
};

}  // namespace TesmarGroup::Console
