#pragma once
// Pointer, touch and key input of the current frame, as the engine's input facade gives it.
// Positions are screen pixels from the bottom-left corner. On a phone the first finger is
// also the mouse's left button.
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/geometry.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame
  float deltaTime = 0;    // since the last change of this finger
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

enum class KeyCode {
  None,
  Backspace,
  Tab,
  Return,
  Escape,
  Space,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  RightControl,
  LeftControl,
  F12,
};

// "Escape", "Space", "A", "Alpha1", "F12", "RightControl", ... (case-insensitive); None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);

class Input {
 public:
  static int touchCount();
  // Throws std::out_of_range for an index at or past touchCount().
  static Touch GetTouch(int index);

  // Button 0 is the primary pointer. Down and Up hold only in the frame of the change.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKeyDown();
};

}  // namespace engine
