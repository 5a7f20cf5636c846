#pragma once
// Switches every UI canvas off and back on (a full-screen AR capture hides the UI).
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/rect_transform.h"

class UIDisabler : public engine::Component {
 public:
  // Every enabled canvas on the UI layer of the loaded scenes, inactive objects too. A second
  // call adds what it switched off to what the first one remembered, so one enable restores all.
  void DisableAllCanvases();
  // Enables the remembered canvases and forgets them.
  void EnableAllCanvases();

  std::size_t rememberedCount() const { return _canvases.size(); }

 private:
  std::vector<engine::Handle<engine::Canvas>> _canvases;
};
