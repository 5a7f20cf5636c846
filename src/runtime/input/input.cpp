/*
 * Answers the engine's polled input queries from the current runtime::InputSource, looked up
 * afresh on each call. With no source the queries report no touches, no buttons and no keys, and
 * only GetTouch throws. The source refreshes its state once per frame, so repeated queries between
 * two refreshes agree. KeyCodeFromName stands apart and turns key names into codes.
 */
#include "platform/engine/input.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "runtime/input/input_source.h"

namespace engine {

namespace {
const runtime::InputSource* Source() { return runtime::InputSource::Current(); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

// Matching ignores case, so "escape" and "ESCAPE" both work. The table is tried first, then single
// letters, then "Alpha" with one digit; an empty or unknown name gives KeyCode::None.
KeyCode KeyCodeFromName(std::string_view name) {
  static constexpr std::pair<const char*, KeyCode> named[] = {
      {"Backspace", KeyCode::Backspace},
      {"Tab", KeyCode::Tab},
      {"Return", KeyCode::Return},
      {"Enter", KeyCode::Return},
      {"Escape", KeyCode::Escape},
      {"Space", KeyCode::Space},
      {"LeftArrow", KeyCode::LeftArrow},
      {"RightArrow", KeyCode::RightArrow},
      {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow},
      {"RightControl", KeyCode::RightControl},
      {"LeftControl", KeyCode::LeftControl},
      {"F12", KeyCode::F12},
  };
  for (auto& [n, k] : named)
    if (SameName(name, n)) return k;
  // Letters are offsets from KeyCode::A, so the enum must keep them contiguous: "c" becomes A + 2.
  // The digits below rely on the same from Alpha0.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) +
                                (std::toupper(static_cast<unsigned char>(name[0])) - 'A'));
  if (name.size() == 6 && SameName(name.substr(0, 5), "Alpha") && std::isdigit(static_cast<unsigned char>(name[5])))
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[5] - '0'));
  return KeyCode::None;
}

int Input::touchCount() { return Source() ? static_cast<int>(Source()->touches().size()) : 0; }

Touch Input::GetTouch(int index) {
  // Having no source is treated like a bad index, so callers should check touchCount first.
  if (!Source() || index < 0 || index >= touchCount()) throw std::out_of_range("Index out of bounds.");
  return Source()->touches()[static_cast<size_t>(index)];
}

// Only button 0 exists here, driven by the primary finger; other button numbers read as false.
bool Input::GetMouseButton(int button) { return button == 0 && Source() && Source()->primaryHeld(); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && Source() && Source()->primaryDown(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Source() && Source()->primaryUp(); }

Vector3 Input::mousePosition() {
  if (!Source()) return {};
  const Vector2 p = Source()->primaryPosition();
  return {p.x, p.y, 0};
}

bool Input::GetKey(KeyCode key) { return Source() && Source()->key(key); }
bool Input::GetKeyDown(KeyCode key) { return Source() && Source()->keyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return Source() && Source()->keyUp(key); }
bool Input::anyKeyDown() { return Source() && Source()->anyKeyDown(); }

}  // namespace engine
