/*
 * Rewrites typed lines against the controls it is given. Split finds where the target word lies,
 * Find turns that word into a control, and the two public functions cut the line at those
 * positions, so whatever they keep of it keeps its exact spacing.
 */
#include "hosts/companion/screen_numbering.h"

#include <algorithm>
#include <charconv>

namespace companion {

namespace {

// A line split into the spans of its first two words; the rest starts after the second.
struct Words {
  std::string verb;
  std::string target;
  size_t targetAt = std::string::npos;
  size_t targetEnd = std::string::npos;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// For "type 2 hi" the verb is "type", the target "2", `targetAt` 5 and `targetEnd` 6. Without a
// second word the target stays empty and both positions npos, so callers check the target before
// using them.
Words Split(const std::string& line) {
  Words w;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  const size_t verbAt = i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  w.verb = line.substr(verbAt, i - verbAt);
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return w;
  w.targetAt = i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  w.targetEnd = i;
  w.target = line.substr(w.targetAt, i - w.targetAt);
  return w;
}

// The control a target names: a number of the render, or a path on the screen.
const ScreenControl* Find(const std::string& target, const ScreenControls& controls, bool* isNumber = nullptr) {
  const bool number =
      !target.empty() && std::all_of(target.begin(), target.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (isNumber) *isNumber = number;
  if (number) {
    size_t n = 0;
    const auto [end, ec] = std::from_chars(target.data(), target.data() + target.size(), n);
    // Numbers count from 1, so "0" gives null, as do a number past the end of the list and one too
    // large for size_t.
    return ec == std::errc() && n >= 1 && n <= controls.size() ? &controls[n - 1] : nullptr;
  }
  for (const ScreenControl& c : controls)
    if (c.path == target) return &c;
  return nullptr;
}

}  // namespace

std::string ResolveNumbers(const std::string& line, const ScreenControls& controls, std::string& error) {
  error.clear();
  const Words w = Split(line);
  if ((w.verb != "press" && w.verb != "type") || w.target.empty()) return line;
  bool number = false;
  const ScreenControl* control = Find(w.target, controls, &number);
  // A path goes through unchecked, even one that is not on the screen.
  if (!number) return line;
  if (!control) {
    error = "no control number " + w.target + " on the screen";
    return line;
  }
  const bool field = control->kind == ScreenControl::Kind::Field;
  if (w.verb == "press" && field) {
    error = "control " + w.target + " is an input field: type " + w.target + " TEXT";
    return line;
  }
  if (w.verb == "type" && !field) {
    error = "control " + w.target + " is not an input field";
    return line;
  }
  // With control 2 at "Login/Name", "type 2 hi" becomes "type Login/Name hi".
  return line.substr(0, w.targetAt) + control->path + line.substr(w.targetEnd);
}

std::string HistoryEntry(const std::string& line, const ScreenControls& controls) {
  const Words w = Split(line);
  if (w.verb != "type" || w.target.empty()) return line;
  const ScreenControl* control = Find(w.target, controls);
  const bool plain = control && control->kind == ScreenControl::Kind::Field && !control->secret;
  if (plain) return line;
  // "type 3 abcd" is kept as "type 3 " when control 3 is secret, not a field or not found.
  return line.substr(0, w.targetEnd) + " ";
}

}  // namespace companion
