#pragma once
// A person at the terminal: typed lines become commands for the runner (with the numbers of the
// last render resolved), the screen is drawn again when it changes, with the latest messages
// under it and the prompt last.
#include <deque>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "hosts/companion/command_history.h"
#include "hosts/companion/line_editor.h"
#include "hosts/companion/terminal_ui.h"

namespace companion {

class ScenarioRunner;

class InteractiveSession {
 public:
  InteractiveSession(std::ostream& out, const std::filesystem::path& dataDir);

  // Takes what was typed since the last frame and hands the commands to the runner; draws the
  // screen every few frames when it changed.
  void Frame(ScenarioRunner& runner);
  // A message under the screen (a failed command, help).
  void Note(const std::string& text);
  bool closed() const { return _editor->closed(); }

 private:
  void Handle(const std::string& line, ScenarioRunner& runner);
  void Render(bool force);

  CommandHistory _history;
  std::unique_ptr<LineEditor> _editor;
  Screen _shown;  // of the last render: its numbers are the ones a person reads
  std::string _lastDrawn;
  std::deque<std::string> _notes;
  int64_t _frame = 0;
  int _typed = 0;
};

}  // namespace companion
