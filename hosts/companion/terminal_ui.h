#pragma once
// The application in a terminal: the shown views with their texts, input fields and buttons, the
// popup on top with its texts, a progress bar for downloads, and the commands that act on them.
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace companion {

class TerminalUi {
 public:
  explicit TerminalUi(std::ostream& out) : _out(out) {}
  // Prints the screen when it changed since the last print (or always when forced).
  void Render(bool force = false);
  // The screen as text: every shown view, then the popups, topmost last.
  static std::string Snapshot();
  static std::string Help();

 private:
  std::ostream& _out;
  std::string _last;
};

// Lines typed on standard input, read on a thread of their own and taken on the main thread.
class LineReader {
 public:
  LineReader();
  ~LineReader();
  // The lines that arrived since the last call.
  std::deque<std::string> Take();
  bool closed() const;

 private:
  struct Shared {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool closed = false;
  };
  std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

}  // namespace companion
