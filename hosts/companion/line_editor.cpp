#include "hosts/companion/line_editor.h"

#include <editline/readline.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace companion {

namespace {

LineEditor* g_active = nullptr;  // libedit calls back through plain functions
std::vector<std::string> g_candidates;
size_t g_nextCandidate = 0;

bool Readable(int fd) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  timeval none{0, 0};
  return ::select(fd + 1, &set, nullptr, nullptr, &none) > 0;
}

char* NextCandidate(const char*, int state) {
  if (state == 0) g_nextCandidate = 0;
  if (g_nextCandidate >= g_candidates.size()) return nullptr;
  return ::strdup(g_candidates[g_nextCandidate++].c_str());
}

}  // namespace

struct LineEditorCallbacks {
  static void OnLine(char* line) {
    if (!g_active) return std::free(line);
    if (line) {
      g_active->_lines.emplace_back(line);
      std::free(line);
      // libedit leaves character-at-a-time mode for the handler and may not return to it, which
      // would block the frame loop on the next read; installing again returns to it with an
      // empty line under a fresh prompt.
      rl_callback_handler_install(g_active->_prompt.c_str(), OnLine);
    } else {
      g_active->_closed = true;
    }
  }

  static char** Complete(const char* word, int start, int) {
    rl_attempted_completion_over = 1;  // never fall back to file names
    g_candidates.clear();
    if (g_active && g_active->_complete)
      g_candidates = g_active->_complete(std::string_view(rl_line_buffer, static_cast<size_t>(start)), word);
    if (g_candidates.empty()) return nullptr;
    return rl_completion_matches(word, NextCandidate);
  }
};

LineEditor::LineEditor(std::ostream& out, std::string prompt, Completer complete)
    : _out(out), _prompt(std::move(prompt)), _complete(std::move(complete)) {
  _terminal = &out == &std::cout && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && !g_active;
  if (!_terminal) return;
  g_active = this;
  // libedit reads the character set once, when it starts: Cyrillic needs the user's locale.
  // Without a UTF-8 locale in the environment, Cyrillic would show as escapes.
  if (!std::setlocale(LC_CTYPE, "") || MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");
  rl_readline_name = "companion";
  rl_attempted_completion_function = LineEditorCallbacks::Complete;
  using_history();
  stifle_history(1000);
  std::cout.flush();
  rl_callback_handler_install(_prompt.c_str(), LineEditorCallbacks::OnLine);
}

LineEditor::~LineEditor() {
  if (!_terminal) return;
  rl_callback_handler_remove();
  clear_history();
  g_active = nullptr;
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

std::vector<std::string> LineEditor::Poll() {
  if (!_closed) _terminal ? PollTerminal() : PollPipe();
  return std::exchange(_lines, {});
}

void LineEditor::PollTerminal() {
  // One character per call; a paste is taken in bounded slices so that frames go on.
  for (int i = 0; i < 1024 && !_closed && Readable(STDIN_FILENO); ++i) rl_callback_read_char();
  if (_closed) rl_callback_handler_remove();
}

void LineEditor::PollPipe() {
  char buffer[4096];
  while (Readable(STDIN_FILENO)) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!_partial.empty()) _lines.push_back(std::exchange(_partial, {}));
      _closed = true;
      return;
    }
    _partial.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = _partial.find('\n')) != std::string::npos;) {
      _lines.push_back(_partial.substr(0, end));
      _partial.erase(0, end + 1);
    }
  }
}

void LineEditor::AddHistory(const std::string& entry) {
  if (!_terminal || entry.find_first_not_of(" \t") == std::string::npos) return;
  const HIST_ENTRY* last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
  if (!last || entry != last->line) add_history(entry.c_str());
}

void LineEditor::Print(const std::string& text) {
  if (!_terminal) {
    _out << text << std::flush;
    return;
  }
  // The prompt line goes, the text takes its place, and the prompt with the typed line returns.
  std::fputs("\r\033[K", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (!_closed) rl_forced_update_display();
}

}  // namespace companion
