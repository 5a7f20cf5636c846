#pragma once
// The controls of the shown screen by number, as the last render listed them, and what a typed
// line means with them: `press 3` and `type 2 TEXT` name a control by its number beside its path.
#include <string>
#include <vector>

namespace companion {

struct ScreenControl {
  enum class Kind { Button, Toggle, Field };
  Kind kind = Kind::Button;
  std::string path;
  bool secret = false;  // a field whose text is a password or a pin
};

// The controls of one render; control N is controls[N - 1].
using ScreenControls = std::vector<ScreenControl>;

// `press N` and `type N TEXT...` with N a number of the render become the same line with the
// control's path; every other line is returned as it is. A number that names no control, or a
// control of the wrong kind, sets `error`.
std::string ResolveNumbers(const std::string& line, const ScreenControls& controls, std::string& error);

// The line as the history keeps it. A `type` line keeps its text only when it goes to a field
// known to be plain; into a password or pin field, or a field not on the screen, the text is
// dropped and the line ends after its target, ready to be recalled and completed.
std::string HistoryEntry(const std::string& line, const ScreenControls& controls);

}  // namespace companion
