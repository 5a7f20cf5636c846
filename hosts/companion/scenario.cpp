/*
 * Turns script text into checked commands and runs them a frame at a time. ParseScenario feeds the
 * lines to ParseLine, which checks the arguments up front, so Advance can use the parsed numbers
 * without testing them again. Advance keeps its progress in members: `_next` is the command in
 * hand, `_deadline` its time limit, `_searchFrom` the first trace record an `until` may match. It
 * returns to the caller while a command holds and picks up at the same one on the next call.
 * Acting commands go to the callback given to the constructor.
 */
#include "hosts/companion/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "hosts/companion/trace.h"
#include "platform/engine/calendar.h"
#include "platform/engine/input.h"

namespace companion {

namespace {

// Accepts the word only when from_chars consumes all of it: "2.5" and "-3" pass, "2s" and "" do
// not. The isfinite test is needed because from_chars also reads "inf" and "nan".
std::optional<double> Number(const std::string& s) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The record kinds `until` may name. A kind not listed here is refused at parsing, so a new kind
// of trace record has to be added.
const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds = {"view",     "popup",  "event",   "scene",  "analytics", "request",
                                                 "status",   "log",    "prefs",   "haptic", "loading",   "audio",
                                                 "open_url", "runner", "capture", "share"};
  return kinds;
}

bool IsHolding(const std::string& verb) { return verb == "wait" || verb == "until" || verb == "expect"; }

}  // namespace

std::optional<Command> ParseLine(const std::string& raw, int number, std::string& error) {
  error.clear();
  // A comment starts at a "#" at the line's start or after a space, so texts may hold "#".
  std::string line = raw;
  // For example "wait 2 # pause" is cut to "wait 2 ", while "press a#b" stays whole.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      line.resize(i);
      break;
    }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
  std::istringstream in(line);
  Command c;
  c.line = number;
  // No verb means a blank or comment line: nullopt with `error` still empty, which is how
  // ParseScenario tells it from a bad line.
  if (!(in >> c.verb)) return std::nullopt;
  for (std::string word; in >> word;) c.args.push_back(word);
  const size_t start = line.find_first_not_of(" \t");
  c.text = line.substr(start);

  const size_t n = c.args.size();
  auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + c.text + ": " + why;
    return std::nullopt;
  };
  if (c.verb == "wait") {
    if (n != 1 || !Number(c.args[0]) || *Number(c.args[0]) < 0) return bad("expected: wait SECONDS");
  } else if (c.verb == "until") {
    if (n < 2 || n > 3) return bad("expected: until KIND NAME [SECONDS]");
    bool known = false;
    for (auto& k : Kinds()) known = known || k == c.args[0];
    if (!known) return bad("unknown record kind " + c.args[0]);
    if (n == 3 && (!Number(c.args[2]) || *Number(c.args[2]) < 0)) return bad("the time-out is not a number of seconds");
  } else if (c.verb == "event" || c.verb == "press" || c.verb == "scan" || c.verb == "lose") {
    if (n != 1) return bad("expected one argument");
  } else if (c.verb == "permission") {
    if (n != 2 || (c.args[1] != "grant" && c.args[1] != "deny")) return bad("expected: permission NAME grant|deny");
    if (c.args[0] != "camera" && c.args[0] != "microphone" && c.args[0] != "storage")
      return bad("unknown permission " + c.args[0] + " (camera, microphone, storage)");
  } else if (c.verb == "type") {
    if (n < 1) return bad("expected: type PATH TEXT...");
    // The text is everything after the path, spaces inside it kept.
    const size_t pathAt = c.text.find(c.args[0], c.verb.size());
    // "type Form/Field two  words" gives the arguments "Form/Field" and "two  words". With nothing
    // after the path the second argument is an empty string, so there are two arguments either
    // way.
    const size_t textAt = c.text.find_first_not_of(" \t", pathAt + c.args[0].size());
    c.args.resize(1);
    c.args.push_back(textAt == std::string::npos ? std::string() : c.text.substr(textAt));
  } else if (c.verb == "expect") {
    if (n < 1) return bad("expected: expect TEXT...");
    // The text is everything after the verb, spaces inside it kept.
    c.args = {c.text.substr(c.text.find_first_not_of(" \t", c.verb.size()))};
  } else if (c.verb == "popup") {
    if (n != 1 || c.args[0] != "hide") return bad("expected: popup hide");
  } else if (c.verb == "swipe") {
    if (n != 2 || !Number(c.args[0]) || !Number(c.args[1])) return bad("expected: swipe DX DY");
  } else if (c.verb == "down" || c.verb == "up" || c.verb == "tap") {
    if (n != 1) return bad("expected: " + c.verb + " PATH");
  } else if (c.verb == "hold") {
    if (n != 2 || !Number(c.args[1]) || *Number(c.args[1]) < 0) return bad("expected: hold PATH SECONDS");
  } else if (c.verb == "drag" || c.verb == "touch") {
    const std::string usage =
        c.verb == "drag" ? "expected: drag PATH DX DY [SECONDS]" : "expected: touch FINGERS DX DY [SECONDS]";
    if (n < 3 || n > 4 || !Number(c.args[1]) || !Number(c.args[2])) return bad(usage);
    if (n == 4 && (!Number(c.args[3]) || *Number(c.args[3]) < 0)) return bad(usage);
    if (c.verb == "touch") {
      const auto fingers = Number(c.args[0]);
      if (!fingers || *fingers < 1 || *fingers > 10 || *fingers != std::floor(*fingers))
        return bad("FINGERS is a whole number from 1 to 10");
    }
  } else if (c.verb == "screenshot") {
    if (n != 1) return bad("expected: screenshot FILE");
  } else if (c.verb == "key") {
    if (n != 1) return bad("expected: key NAME");
    if (engine::KeyCodeFromName(c.args[0]) == engine::KeyCode::None) return bad("unknown key " + c.args[0]);
  } else if (c.verb == "date") {
    if (n != 1 || !engine::Date::Parse(c.args[0])) return bad("expected: date YYYY-MM-DD");
  } else if (c.verb == "back" || c.verb == "offline" || c.verb == "online" || c.verb == "quit" || c.verb == "dump") {
    if (n != 0) return bad("takes no arguments");
  } else {
    return bad("unknown command");
  }
  return c;
}

ParseResult ParseScenario(const std::string& text) {
  ParseResult result;
  std::istringstream in(text);
  int number = 0;
  std::string error;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted too, so the number is the line's place in the text.
    // ParseLine clears `error` first, so a bad line does not mark those after it, and the errors
    // of the whole script are gathered.
    auto c = ParseLine(line, ++number, error);
    if (!error.empty())
      result.errors.push_back(error);
    else if (c)
      result.commands.push_back(std::move(*c));
  }
  return result;
}

ScenarioRunner::ScenarioRunner(Trace& trace, Act act, Clock clock)
    : _trace(trace), _act(std::move(act)), _clock(std::move(clock)) {}

void ScenarioRunner::Add(Command command) { _commands.push_back(std::move(command)); }

void ScenarioRunner::Add(std::vector<Command> commands) {
  for (auto& c : commands) _commands.push_back(std::move(c));
}

// Looks for a record of the wanted kind with an equal match key. With 10 records and `_searchFrom`
// 8, the first call checks records 8 and 9 and sets `_scanned` to 10; the next frame starts at 10.
// A new `_next` resets this, so two `until` in a row both search from the same record and may
// match in either order.
bool ScenarioRunner::Matches(const Command& c) {
  // Records never change once written: a wait looks at each of them once, not every frame.
  if (_scannedFor != _next) {
    _scannedFor = _next;
    _scanned = _searchFrom;
  }
  const auto& records = _trace.records();
  for (size_t i = std::max(_scanned, _searchFrom); i < records.size(); ++i) {
    if (records[i].value("kind", "") != c.args[0]) continue;
    for (const auto& key : Trace::MatchKeys(records[i]))
      if (key == c.args[1]) return true;
  }
  _scanned = records.size();
  return false;
}

// Reports the failure through `onFailure`, but keeps it in `_failure` only when `stopOnFailure` is
// set. Since failed() reads `_failure`, that assignment is what ends the run.
void ScenarioRunner::Fail(const Command& c, const std::string& why) {
  const std::string text = "line " + std::to_string(c.line) + ": " + c.text + ": " + why;
  if (onFailure) onFailure(text);
  if (stopOnFailure) _failure = text;
}

void ScenarioRunner::Abandon(const std::string& why) {
  if (failed() || _next >= _commands.size()) return;
  Fail(_commands[_next], why);
}

bool ScenarioRunner::Advance() {
  while (!failed() && _next < _commands.size()) {
    if (IsHolding(_commands[_next].verb)) {
      const Command& c = _commands[_next];  // holding adds no commands
      _reachedWait = true;
      const double now = _clock();
      // Set on the first visit only; later frames compare against the same moment. An `until`
      // without seconds and every `expect` get DefaultUntilSeconds: begun at 4, they give up at
      // 19.
      if (!_deadline) {
        const double seconds = c.verb == "wait"                          ? *Number(c.args[0])
                               : c.verb == "until" && c.args.size() == 3 ? *Number(c.args[2])
                                                                         : DefaultUntilSeconds;
        _deadline = now + seconds;
      }
      // Tested before the deadline, so a record that came in the same frame as the time-out still
      // counts, and a time-out of 0 gets one look.
      if ((c.verb == "until" && Matches(c)) || (c.verb == "expect" && textShown && textShown(c.args[0]))) {
        _deadline.reset();
        ++_next;
        continue;
      }
      if (now < *_deadline) return true;
      // A `wait` ends here as a success; `until` and `expect` have run out of time. `_next` moves
      // on before Fail, so with `stopOnFailure` off the loop carries on with the following
      // command.
      _deadline.reset();
      ++_next;
      if (c.verb == "until") {
        Fail(c, "no " + c.args[0] + " record named \"" + c.args[1] + "\" appeared in time");
        if (failed()) return false;
      }
      if (c.verb == "expect") {
        Fail(c, "no shown control's text contains \"" + c.args[0] + "\" in time");
        if (failed()) return false;
      }
      continue;
    }
    const Command c = _commands[_next];  // a copy: acting may add commands
    // Taken before acting, so that records the action writes at once can satisfy the next `until`.
    _searchFrom = _trace.records().size();
    ++_next;
    if (std::string error = _act(c); !error.empty()) {
      Fail(c, error);
      if (failed()) return false;
    }
  }
  return !failed();
}

}  // namespace companion
