#pragma once
// The application in a terminal: the shown views with their texts, input fields and buttons, the
// popup on top with its texts, a progress bar for downloads, and the commands that act on them.
// Buttons, toggles and fields are numbered in the order they are listed.
#include <string>

#include "hosts/companion/screen_numbering.h"

namespace companion {

struct Screen {
  std::string text;
  ScreenControls controls;  // control N is listed as "N)"
};

class TerminalUi {
 public:
  // The screen now: every shown view, then the popups, topmost last.
  static Screen Capture();
  static std::string Help();
};

}  // namespace companion
