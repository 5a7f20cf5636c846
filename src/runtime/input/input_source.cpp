/*
 * Turns queued finger and key reports, and scripted gestures, into one consistent state per frame.
 * Reports only enter a queue; Frame, run by the world's pump, retires what ended last frame, lets
 * the active gesture add its reports, applies the queue, rebuilds the touches and the primary
 * pointer, and then delivers UI events. That order matters: gesture reports take effect in the
 * frame that makes them, and handlers already see the new state.
 */
#include "runtime/input/input_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/process_state.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/time.h"
#include "runtime/core/world.h"
#include "runtime/input/ui_events.h"

namespace runtime {

namespace {
// The source the input facade reads: one per engine, set and cleared by its owner.
struct InputState {
  InputSource* current = nullptr;
};
InputSource*& CurrentSource() { return engine::ProcessState::Of<InputState>().current; }
}  // namespace

InputSource::InputSource(engine::World& world) : _world(world) {
  _pump = _world.AddPump([this] { Frame(); });
  // The newest source replaces the one before it. The destructor clears the slot only if it still
  // holds this source, so destroying an older one leaves the newer in place.
  CurrentSource() = this;
}

InputSource::~InputSource() {
  _world.RemovePump(_pump);
  if (CurrentSource() == this) CurrentSource() = nullptr;
}

InputSource* InputSource::Current() { return CurrentSource(); }

void InputSource::FingerDown(int finger, engine::Vector2 position) {
  _reports.push_back({Report::Down, finger, position});
}
void InputSource::FingerMove(int finger, engine::Vector2 position) {
  _reports.push_back({Report::Move, finger, position});
}
void InputSource::FingerUp(int finger) { _reports.push_back({Report::Up, finger, {}}); }
void InputSource::KeyDown(engine::KeyCode key) { _reports.push_back({Report::KeyDown, 0, {}, key}); }
void InputSource::KeyUp(engine::KeyCode key) { _reports.push_back({Report::KeyUp, 0, {}, key}); }
void InputSource::KeyPress(engine::KeyCode key) {
  KeyDown(key);
  KeyUp(key);
}

void InputSource::Play(Gesture gesture) { _gestures.push_back(std::move(gesture)); }

const engine::PointerEventData* InputSource::pointer(int finger) const {
  auto it = _pointers.find(finger);
  return it == _pointers.end() ? nullptr : &it->second;
}

// Takes one step of the active gesture per frame, or starts the next one. With 0.02 s frames, a
// 0.05 s drag presses on frame 1, moves to 40%, 80% and 100% of delta on frames 2 to 4, and lifts
// on frame 5.
void InputSource::PlayGestures(double dt) {
  if (!_gestureActive) {
    if (_gestures.empty()) return;
    _current = std::move(_gestures.front());
    _gestures.pop_front();
    _gestureActive = true;
    _gestureFinishing = false;
    _gestureTime = 0;
    for (size_t i = 0; i < _current.fingers.size(); ++i) {
      if (_current.press)
        FingerDown(static_cast<int>(i), _current.fingers[i]);
      else
        FingerMove(static_cast<int>(i), _current.fingers[i]);
    }
    return;
  }
  if (_gestureFinishing) {
    // The last step was delivered on the frame before: now the fingers lift.
    if (_current.release)
      for (size_t i = 0; i < _current.fingers.size(); ++i) FingerUp(static_cast<int>(i));
    _gestureActive = false;
    return;
  }
  _gestureTime += dt;
  // A zero duration goes straight to 1, which also avoids dividing by zero.
  const double t = _current.seconds > 0 ? std::min(1.0, _gestureTime / _current.seconds) : 1.0;
  // Positions are computed from the start points, not added up frame by frame, so the last step
  // lands exactly on start plus delta.
  for (size_t i = 0; i < _current.fingers.size(); ++i)
    FingerMove(static_cast<int>(i), _current.fingers[i] + _current.delta * static_cast<float>(t));
  if (t < 1) return;
  if (_current.delta == engine::Vector2{}) {
    // Nothing moved in this step: the fingers can lift now (a tap takes two frames).
    if (_current.release)
      for (size_t i = 0; i < _current.fingers.size(); ++i) FingerUp(static_cast<int>(i));
    _gestureActive = false;
    return;
  }
  // Lifting waits a frame so that the final position is seen as a move before the touch ends.
  _gestureFinishing = true;
}

void InputSource::ApplyReports() {
  // One press or release per finger and key per frame; what follows it for the same finger or
  // key waits for the next frame, in order.
  std::vector<int> fingersHeld;
  std::vector<engine::KeyCode> keysHeld;
  std::deque<Report> later;
  auto held = [](auto& list, auto v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  for (const Report& r : _reports) {
    const bool isKey = r.kind == Report::KeyDown || r.kind == Report::KeyUp;
    if (isKey ? held(keysHeld, r.key) : held(fingersHeld, r.finger)) {
      later.push_back(r);
      continue;
    }
    switch (r.kind) {
      case Report::Down: {
        Finger& f = _fingers[r.finger];
        // A press for a finger already down is dropped and does not use up the finger's one change
        // for this frame.
        if (f.down) break;
        f = Finger{r.position, r.position, true, true, false, 0};
        fingersHeld.push_back(r.finger);
        break;
      }
      case Report::Move: {
        auto it = _fingers.find(r.finger);
        // Moves do not mark the finger as held, so several in one frame collapse into the last
        // position. A move reported after a press is deferred with the rest of that finger's
        // reports.
        if (it != _fingers.end() && it->second.down && !it->second.ended) it->second.position = r.position;
        break;
      }
      case Report::Up: {
        auto it = _fingers.find(r.finger);
        if (it == _fingers.end() || !it->second.down || it->second.ended) break;
        it->second.ended = true;
        fingersHeld.push_back(r.finger);
        break;
      }
      case Report::KeyDown:
        // Repeated presses of a key that is already down are ignored, so keyDown is true for one
        // frame only.
        if (!_keys.count(r.key)) {
          _keys[r.key] = true;
          _keysDown[r.key] = true;
          keysHeld.push_back(r.key);
        }
        break;
      case Report::KeyUp:
        if (_keys.erase(r.key)) {
          _keysUp[r.key] = true;
          keysHeld.push_back(r.key);
        }
        break;
    }
  }
  _reports = std::move(later);
}

void InputSource::Frame() {
  const double dt = engine::Time::unscaledDeltaTime();
  _keysDown.clear();
  _keysUp.clear();
  for (auto it = _fingers.begin(); it != _fingers.end();) {
    // An ended finger stays for exactly one frame, to be reported as Ended. It goes before new
    // reports are applied, so the same finger can press again in this frame.
    if (it->second.ended) {
      it = _fingers.erase(it);
      continue;
    }
    it->second.began = false;
    it->second.sinceChange += static_cast<float>(dt);
    ++it;
  }
  PlayGestures(dt);
  ApplyReports();

  _touches.clear();
  _primaryDown = _primaryUp = false;
  bool primarySeen = false;
  for (auto& [id, f] : _fingers) {
    engine::Touch t;
    t.fingerId = id;
    t.position = f.position;
    t.deltaPosition = f.began ? engine::Vector2{} : f.position - f.lastFramePosition;
    t.phase = f.began                                ? engine::TouchPhase::Began
              : f.ended                              ? engine::TouchPhase::Ended
              : t.deltaPosition != engine::Vector2{} ? engine::TouchPhase::Moved
                                                     : engine::TouchPhase::Stationary;
    // deltaTime covers the time since the last phase that was not Stationary; a finger that rests
    // for three frames and then moves reports the time of all of them.
    if (t.phase != engine::TouchPhase::Stationary) {
      t.deltaTime = f.sinceChange;
      f.sinceChange = 0;
    }
    f.lastFramePosition = f.position;
    _touches.push_back(t);
    // The map is ordered by finger id, so the primary finger is the lowest id present, not the one
    // pressed first.
    if (!primarySeen) {
      // The first finger is the mouse's left button.
      primarySeen = true;
      _primaryPosition = f.position;
      _primaryDown = f.began;
      _primaryUp = f.ended;
    }
  }
  _primaryHeld = primarySeen && !_primaryUp;
  if (!_touches.empty()) DeliverUiEvents();
}

void InputSource::DeliverUiEvents() {
  engine::Canvas::ForceUpdateCanvases();  // hits land on this frame's rects
  for (const engine::Touch& t : _touches) {
    auto& data = _pointers[t.fingerId];
    DeliverPointer(data, t);
    // Pointer data lives from press to release. It is dropped only after delivery, because the
    // release handlers still need it.
    if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) _pointers.erase(t.fingerId);
  }
}

}  // namespace runtime
