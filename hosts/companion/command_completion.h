#pragma once
// What Tab offers at the terminal: the commands for the first word, and for the word after
// `press` or `type` the paths of the shown controls of that kind.
#include <string>
#include <string_view>
#include <vector>

#include "hosts/companion/screen_numbering.h"

namespace companion {

// The candidates for `word`, which starts where `before` (the line up to it) ends; each begins
// with `word`, in the order the screen lists them.
std::vector<std::string> CompletionCandidates(std::string_view before, std::string_view word,
                                              const ScreenControls& controls);

// Every command a line may start with.
const std::vector<std::string>& CommandNames();

}  // namespace companion
