#pragma once
// Scenario scripts: one command per line, "#" starts a comment. The runner executes the commands
// between frames; `wait`, `until` and `expect` hold the commands after them until their time has
// passed, their trace record appeared or a shown control's text holds the expected text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace companion {

class Trace;

struct Command {
  int line = 0;
  std::string text;  // the line as written, without its comment
  std::string verb;
  std::vector<std::string> args;
};

struct ParseResult {
  std::vector<Command> commands;
  std::vector<std::string> errors;  // "line N: ..." each
};

// Splits one line into a command; nullopt for a blank or comment line. `error` is set for a line
// that is not a valid command.
std::optional<Command> ParseLine(const std::string& line, int number, std::string& error);
ParseResult ParseScenario(const std::string& text);

inline constexpr double DefaultUntilSeconds = 15;

class ScenarioRunner {
 public:
  // Carries out an acting command; returns an error text, or empty when it acted.
  using Act = std::function<std::string(const Command&)>;
  // Seconds since start, as the trace counts them.
  using Clock = std::function<double()>;

  ScenarioRunner(Trace& trace, Act act, Clock clock);

  void Add(Command command);
  void Add(std::vector<Command> commands);

  // Runs commands until one must wait or none are left. Returns false when the scenario failed.
  bool Advance();
  // Whether commands are waiting to run (or one is holding the others).
  bool pending() const { return _next < _commands.size(); }
  bool failed() const { return !_failure.empty(); }
  // "line N: <command>: <why>".
  const std::string& failure() const { return _failure; }
  // Whether the first wait or until has been reached (the commands before it act before the
  // first frame).
  bool reachedWait() const { return _reachedWait; }
  // Fails the command that would run next (the run ended before it); nothing when none is left.
  void Abandon(const std::string& why);
  // Whether a shown control's text contains the text (`expect`); unset, `expect` never matches.
  std::function<bool(const std::string&)> textShown;
  // Interactive use goes on after a failed command; a script stops.
  bool stopOnFailure = true;
  std::function<void(const std::string&)> onFailure;

 private:
  bool Matches(const Command& c);
  void Fail(const Command& c, const std::string& why);

  Trace& _trace;
  Act _act;
  Clock _clock;
  std::vector<Command> _commands;
  size_t _next = 0;
  std::optional<double> _deadline;  // of the holding command
  size_t _searchFrom = 0;           // `until` looks at records since the last acting command
  size_t _scannedFor = SIZE_MAX;    // the waiting command whose records up to _scanned did not match
  size_t _scanned = 0;
  bool _reachedWait = false;
  std::string _failure;
};

}  // namespace companion
