#pragma once
// Lines from standard input without ever blocking the frame loop. On a terminal, libedit edits
// them (arrow keys, history, Tab completion) and the prompt with what is typed is drawn again
// under every print; from a pipe or a file, plain lines are read as they come.
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

class LineEditor {
 public:
  using Completer = std::function<std::vector<std::string>(std::string_view before, std::string_view word)>;

  // Edits on the terminal when standard input and `out` (standard output) are both one.
  LineEditor(std::ostream& out, std::string prompt, Completer complete);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  bool onTerminal() const { return _terminal; }
  // The lines finished since the last call.
  std::vector<std::string> Poll();
  // End of input (Ctrl-D on an empty line, or the pipe closed).
  bool closed() const { return _closed; }
  // Entries that the arrow keys recall, oldest first; nothing off the terminal.
  void AddHistory(const std::string& entry);
  // Writes `text`; on the terminal the prompt and the line being typed follow it again.
  void Print(const std::string& text);

 private:
  friend struct LineEditorCallbacks;
  void PollTerminal();
  void PollPipe();

  std::ostream& _out;
  std::string _prompt;
  Completer _complete;
  bool _terminal = false;
  bool _closed = false;
  std::string _partial;  // of a line from a pipe
  std::vector<std::string> _lines;
};

}  // namespace companion
