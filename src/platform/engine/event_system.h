#pragma once
// UI events: the pointer's presses, releases, clicks and drags reach the topmost shown control
// under it that is a raycast target, and bubble up its parents to the first component that
// handles that kind of event. A drag that starts on a pressed control that does not handle
// drags (a button inside a scroll area) is taken over by the ancestor that does: the press
// ends without a click.
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/geometry.h"

namespace engine {

struct PointerEventData {
  int pointerId = 0;  // the finger
  Vector2 position;   // screen pixels from the bottom-left corner
  Vector2 delta;      // since the last event of this pointer
  Vector2 pressPosition;
  Handle<GameObject> pointerEnter;     // the control under the pointer
  Handle<GameObject> pointerPress;     // the object that took the press
  Handle<GameObject> rawPointerPress;  // the control pressed, handler or not
  Handle<GameObject> pointerDrag;      // the object that takes drags
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class EventSystem {
 public:
  // Pixels a pointer must move from its press before a drag begins.
  static constexpr float pixelDragThreshold = 10;
  // Controls under a screen point, topmost first.
  static std::vector<GameObject*> RaycastAll(Vector2 screenPosition);
  // Whether a pointer is over a control that takes raycasts.
  static bool IsPointerOverGameObject(int pointerId = 0);
};

}  // namespace engine
