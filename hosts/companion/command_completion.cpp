/*
 * Picks the candidates from how many words stand before the one being completed and from the first
 * of them, then keeps those that begin with the typed part. Past the first argument nothing is
 * offered.
 */
#include "hosts/companion/command_completion.h"

#include <sstream>

namespace companion {

const std::vector<std::string>& CommandNames() {
  static const std::vector<std::string> names = {
      "back",       "date", "down",    "drag",   "dump",       "event", "expect", "help", "hold",
      "key",        "lose", "offline", "online", "permission", "popup", "press",  "quit", "scan",
      "screenshot", "show", "swipe",   "tap",    "touch",      "type",  "until",  "up",   "wait"};
  return names;
}

std::vector<std::string> CompletionCandidates(std::string_view before, std::string_view word,
                                              const ScreenControls& controls) {
  std::vector<std::string> words;
  std::istringstream in{std::string(before)};
  for (std::string w; in >> w;) words.push_back(w);

  std::vector<std::string> out;
  // An empty word is a prefix of everything, so Tab right after a space offers the whole list.
  auto offer = [&](const std::string& candidate) {
    if (candidate.starts_with(word)) out.push_back(candidate);
  };
  if (words.empty()) {
    for (const std::string& name : CommandNames()) offer(name);
  } else if (words.size() == 1 && (words[0] == "press" || words[0] == "type")) {
    // After press, every control that is not a field is offered; after type, only the fields are.
    const bool field = words[0] == "type";
    for (const ScreenControl& c : controls)
      if ((c.kind == ScreenControl::Kind::Field) == field) offer(c.path);
  } else if (words.size() == 1 && words[0] == "popup") {
    offer("hide");
  } else if (words.size() == 1 && words[0] == "until") {
    for (const char* kind :
         {"view", "popup", "event", "scene", "analytics", "request", "status", "log", "prefs", "loading"})
      offer(kind);
  }
  return out;
}

}  // namespace companion
