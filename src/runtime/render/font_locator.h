#pragma once
// The font labels are drawn with: one that covers Cyrillic, found on this machine at run time.
#include <string>

namespace runtime {

// COMPANION_FONT when it names a file, else the first installed of the known Cyrillic fonts.
// Throws std::runtime_error saying what was looked for and which package provides it.
std::string FindCyrillicFont();

}  // namespace runtime
