#pragma once
// Sharing a capture: the file goes to the share sheet with its message, and only a share that
// really happened counts for the "ShareAR" mission.
#include <string>

// False (logged) when there is no file or the sheet could not take it.
bool ShareCapture(const std::string& path, const std::string& text);
