#pragma once
// Opens an engine scene by name from a design-time binding, replacing the current one.
#include <string>

#include "platform/engine/component.h"

class OpenScene : public engine::Component {
 public:
  void OpenSceneAsync(const std::string& sceneName);
};
