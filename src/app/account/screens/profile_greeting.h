#pragma once
// The greeting on the main view: the signed-in user's name, kept current.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class ProfileGreeting : public engine::Component {
 public:
  engine::Handle<engine::Text> label;

  void Awake() override;
  void OnEnable() override { Refresh(); }
  void Refresh();
};
