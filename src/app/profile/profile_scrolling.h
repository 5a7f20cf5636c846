#pragma once
// The profile header's animation switch: scroll areas report when their content has moved past
// an upper or a lower threshold, and the switch turns that into a bool.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/geometry.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class ProfileScrollProxy : public engine::Component {
 public:
  float upScrollThreshold = 600;
  float downScrollThreshold = 0;
  // (proxy, direction): (0, 1) past the upper threshold, (0, -1) at or below the lower one.
  engine::Event<ProfileScrollProxy*, engine::Vector2> Scrolling;

  // The scroll area on the same object, looked up once.
  engine::ScrollRect* ScrollRect();

  void Awake() override;
  void OnEnable() override { _listening = true; }
  void OnDisable() override { _listening = false; }
  void OnScroll(engine::Vector2 value);

 private:
  engine::Handle<engine::ScrollRect> _scrollRect;
  bool _lookedUp = false;
  bool _listening = false;
};

class ProfileScrolling : public engine::Component {
 public:
  engine::UnityEvent<bool> onChangeAnimation;
  std::vector<engine::Handle<ProfileScrollProxy>> scrollRects;

  void OnEnable() override;
  void OnDisable() override;
};
