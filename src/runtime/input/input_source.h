#pragma once
// Where input comes from: the host reports fingers (or the mouse as finger 0) and keys between
// frames, or plays scripted gestures; once per frame, before the frame's updates, the source
// turns them into this frame's touches, pointer buttons and keys, and delivers the UI events
// (press, release, click, drags) to the controls under the pointers.
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/event_system.h"
#include "platform/engine/input.h"

namespace engine {
class World;
}

namespace runtime {

// Fingers that go down together, move by `delta` over `seconds` and lift (unless `release`
// is off); a zero duration lifts on the next frame, as a tap.
struct Gesture {
  std::vector<engine::Vector2> fingers;  // start positions, screen pixels from the bottom-left
  engine::Vector2 delta;
  double seconds = 0;
  bool press = true;    // off: the fingers are already down (continues an earlier gesture)
  bool release = true;  // off: the fingers stay down when it ends
};

class InputSource {
 public:
  // Joins `world`'s frame loop and becomes the source the input facade reads.
  explicit InputSource(engine::World& world);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  static InputSource* Current();

  // Reports between frames; they take effect on the next frame, one change per finger per
  // frame (a press and a release reported together show over two frames).
  void FingerDown(int finger, engine::Vector2 position);
  void FingerMove(int finger, engine::Vector2 position);
  void FingerUp(int finger);
  void KeyDown(engine::KeyCode key);
  void KeyUp(engine::KeyCode key);
  // A key pressed in one frame and released in the next.
  void KeyPress(engine::KeyCode key);

  // Gestures play one after another over the coming frames.
  void Play(Gesture gesture);
  bool playing() const { return !_gestures.empty() || _gestureActive; }

  // The frame's state, read by engine::Input.
  const std::vector<engine::Touch>& touches() const { return _touches; }
  bool key(engine::KeyCode k) const { return _keys.count(k) > 0; }
  bool keyDown(engine::KeyCode k) const { return _keysDown.count(k) > 0; }
  bool keyUp(engine::KeyCode k) const { return _keysUp.count(k) > 0; }
  bool anyKeyDown() const { return !_keysDown.empty(); }
  bool primaryHeld() const { return _primaryHeld; }
  bool primaryDown() const { return _primaryDown; }
  bool primaryUp() const { return _primaryUp; }
  engine::Vector2 primaryPosition() const { return _primaryPosition; }
  const engine::PointerEventData* pointer(int finger) const;

  // Runs one frame of input; the world's pump calls it.
  void Frame();

 private:
  struct Report {
    enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
    int finger = 0;
    engine::Vector2 position;
    engine::KeyCode key = engine::KeyCode::None;
  };
  struct Finger {
    engine::Vector2 position;
    engine::Vector2 lastFramePosition;
    bool down = false;
    bool began = false, ended = false;
    float sinceChange = 0;
  };
  void PlayGestures(double dt);
  void ApplyReports();
  void DeliverUiEvents();

  engine::World& _world;
  int _pump = 0;
  std::deque<Report> _reports;
  std::map<int, Finger> _fingers;
  std::vector<engine::Touch> _touches;
  std::map<engine::KeyCode, bool> _keys, _keysDown, _keysUp;
  bool _primaryHeld = false, _primaryDown = false, _primaryUp = false;
  engine::Vector2 _primaryPosition;
  std::map<int, engine::PointerEventData> _pointers;

  std::deque<Gesture> _gestures;
  bool _gestureActive = false;
  Gesture _current;
  double _gestureTime = 0;
  bool _gestureFinishing = false;
};

}  // namespace runtime
