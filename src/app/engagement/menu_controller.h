#pragma once
// The profile header's menu: opens through the animator's flags and closes once its animation
// has played; the screen stays on while a component asks for it.
#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class MenuController : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;  // flags "FirstOpen" and "AvatarEdit", a state "Closed"
  engine::Handle<engine::ScrollRect> scroller;
  engine::UnityEvent<> CloseHeader;

  void ShowMenu();
  void Close();
  bool AnimatorIsPlaying() const;
};

// Keeps the screen from sleeping, from its first frame on.
class DisableLockScreen : public engine::Component {
 public:
  void Start() override;
};
