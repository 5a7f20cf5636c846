#pragma once
// Registered scene builders: the engine's packaged scenes.
#include <string>

#include "platform/engine/scene.h"

namespace runtime {

class SceneRegistry {
 public:
  static void Register(const std::string& name, engine::SceneBuilder builder);
  static const engine::SceneBuilder* Find(const std::string& name);
};

}  // namespace runtime
