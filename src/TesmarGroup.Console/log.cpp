/*
 * Formats the time stamp of log records: 9, 5 and 7 give "[9:05:07]".
 */
#include "TesmarGroup.Console/log.h"

#include <cstdio>

namespace TesmarGroup::Console {

std::string Log::TimeOfDay(int hours, int minutes, int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "[%d:%02d:%02d]", hours, minutes, seconds);
  return buffer;
}

}  // namespace TesmarGroup::Console
