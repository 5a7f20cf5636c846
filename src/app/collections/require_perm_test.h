#pragma once
// A test button: asks for storage and camera at once and says whether both were granted.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class RequirePermTest : public engine::Component {
 public:
  engine::Handle<engine::Text> log;

  void RequirePerm();
};
