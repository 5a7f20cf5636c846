#pragma once
// Input of a runner game: a pointer's swipes in world space, and the arrow keys of a desktop
// as swipes of a fixed length.
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner {

class GameInput : public engine::Component {
 public:
  engine::UnityEvent<engine::Vector3> onSwipe;
};

// Not a service: it never stops, so a paused game still hears the pointer.
class SwipeInput : public GameInput {
 public:
  engine::Handle<engine::Camera> inputCamera;
  engine::Vector3 cameraOffset;
  engine::UnityEvent<engine::Vector3> onDrag;
  engine::UnityEvent<engine::Vector3> onPointerDown;
  engine::UnityEvent<engine::Vector3> onPointerUp;

  void Update() override;

 private:
  engine::Vector3 TouchPosition() const;
  engine::Vector3 _startTouchPosition;
  engine::Vector3 _touchPosition;
};

// Left and right arrows (and A, D) as swipes of `distance` world units towards -x and +x.
class KeyboardSwipeInput : public GameInput {
 public:
  float distance = 100;
  void Update() override;
};

}  // namespace TesmarGroup::Runner
