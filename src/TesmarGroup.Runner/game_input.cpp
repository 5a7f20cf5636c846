/*
 * Turns pointer and key state into swipe events, polled once per Update. A press stores the start
 * point, and the release raises onPointerUp before onSwipe.
 */
#include "TesmarGroup.Runner/game_input.h"

#include "platform/engine/input.h"

namespace TesmarGroup::Runner {

engine::Vector3 SwipeInput::TouchPosition() const {
  const engine::Vector3 screen = engine::Input::mousePosition();
  const engine::Camera* camera = inputCamera.Get();
  // Without a camera the screen position is used as it is, still shifted by the offset.
  return (camera ? camera->ScreenToWorldPoint(screen) : screen) + cameraOffset;
}

void SwipeInput::Update() {
  if (engine::Input::GetMouseButtonDown(0)) {
    _startTouchPosition = TouchPosition();
    onPointerDown.Invoke(_startTouchPosition);
  } else if (engine::Input::GetMouseButton(0)) {
    _touchPosition = TouchPosition();
    onDrag.Invoke(_touchPosition);
  } else if (engine::Input::GetMouseButtonUp(0)) {
    _touchPosition = TouchPosition();
    onPointerUp.Invoke(_touchPosition);
    // A press at x 1 and a release at x 4 give a swipe of +3.
    onSwipe.Invoke(_touchPosition - _startTouchPosition);
  }
}

void KeyboardSwipeInput::Update() {
  using engine::Input;
  using engine::KeyCode;
  // Left wins when both directions go down in one frame.
  if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::A))
    onSwipe.Invoke({-distance, 0, 0});
  else if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetKeyDown(KeyCode::D))
    onSwipe.Invoke({distance, 0, 0});
}

}  // namespace TesmarGroup::Runner
