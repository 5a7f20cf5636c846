#pragma once
// The opened mark: a stored integer under the opened thing's own name (a tale, a toy, a scanned
// picture, a listened song), 1 once opened. It is written once and only goes with all stored
// settings at sign-out; every name shares the one key space of the stored settings.
#include <string>

namespace OpenedMark {

bool IsOpened(const std::string& name);
// Stores the mark; true when it was not there before (the thing is opened now).
bool MarkOpened(const std::string& name);

}  // namespace OpenedMark
