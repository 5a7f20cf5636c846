/*
 * Runs the typed session: Frame polls the editor, Handle turns lines into runner commands, and
 * Render captures the screen and prints it when it has changed or is asked for. _shown keeps the
 * controls of the screen last drawn; completion, history and number lookup use it, so a number
 * means what the person saw even if the application has moved on. On a terminal the screen is
 * redrawn in place; otherwise it is appended as plain text.
 */
#include "hosts/companion/interactive_session.h"

#include <sstream>

#include "hosts/companion/command_completion.h"
#include "hosts/companion/scenario.h"

namespace companion {

namespace {

constexpr size_t kNoteLines = 12;
constexpr int kFramesPerRender = 6;

// Every line ends by clearing what an earlier, longer screen left on it.
std::string ForTerminal(const std::string& text) {
  // Homes the cursor and overwrites in place, without blanking the screen first.
  std::string out = "\033[H";
  for (char c : text) {
    if (c == '\n')
      out += "\033[K\r\n";
    else
      out += c;
  }
  // Clears the rows below, left by a taller screen.
  return out + "\033[J";
}

}  // namespace

InteractiveSession::InteractiveSession(std::ostream& out, const std::filesystem::path& dataDir)
    : _history(CommandHistory::DefaultFile(dataDir)) {
  // Captures this session, which must therefore stay at one address; _shown is read when
  // completion runs, not now.
  auto complete = [this](std::string_view before, std::string_view word) {
    return CompletionCandidates(before, word, _shown.controls);
  };
  _editor = std::make_unique<LineEditor>(out, "> ", complete);
  // A pipe is a program, not a person: nothing of it goes to the history.
  if (_editor->onTerminal())
    for (const std::string& entry : _history.Load()) _editor->AddHistory(entry);
  Note(TerminalUi::Help());
}

void InteractiveSession::Note(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) _notes.push_back(line);
  while (_notes.size() > kNoteLines) _notes.pop_front();
  // Off the terminal a note is printed at once, as Render leaves notes out there.
  if (!_editor->onTerminal()) _editor->Print(text.ends_with('\n') ? text : text + "\n");
}

void InteractiveSession::Frame(ScenarioRunner& runner) {
  const auto lines = _editor->Poll();
  for (const std::string& line : lines) Handle(line, runner);
  if (!lines.empty() && _editor->onTerminal())
    Render(true);
  else if (++_frame % kFramesPerRender == 0)
    Render(false);
}

void InteractiveSession::Handle(const std::string& line, ScenarioRunner& runner) {
  if (_editor->onTerminal()) {
    const std::string entry = HistoryEntry(line, _shown.controls);
    _history.Append(entry);
    _editor->AddHistory(entry);
    Note("> " + entry);
  }
  std::string error;
  const std::string resolved = ResolveNumbers(line, _shown.controls, error);
  if (!error.empty()) return Note("! " + error);
  std::istringstream words(resolved);
  std::string verb, rest;
  words >> verb;
  // Handled here when alone on the line; with more words it goes on to ParseLine.
  if (verb == "help" && !(words >> rest)) return Note(TerminalUi::Help());
  if (verb == "show" && !(words >> rest)) return Render(true);
  auto command = ParseLine(resolved, ++_typed, error);
  if (!error.empty())
    Note("! " + error);
  else if (command)
    runner.Add(std::move(*command));
}

void InteractiveSession::Render(bool force) {
  Screen now = TerminalUi::Capture();
  if (_editor->onTerminal()) {
    std::string drawn = now.text;
    if (!_notes.empty()) drawn += "\n";
    for (const std::string& n : _notes) drawn += n + "\n";
    // Leaves _shown as it was, so it changes together with what is drawn.
    if (!force && drawn == _lastDrawn) return;
    _lastDrawn = drawn;
    _shown = std::move(now);
    _editor->Print(ForTerminal(drawn));
    return;
  }
  if (!force && now.text == _lastDrawn) return;
  _lastDrawn = now.text;
  // Off the terminal Print adds no prompt, so it is part of the text.
  _editor->Print("\n" + now.text + "> ");
  _shown = std::move(now);
}

}  // namespace companion
