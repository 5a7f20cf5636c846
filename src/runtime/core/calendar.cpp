/*
 * Converts dates between yyyy-mm-dd text, year, month and day fields, and a count of days, and
 * tells what day it is. Today answers the date pinned by SetToday until UseSystemDate clears it,
 * and otherwise the machine's local date. The pinned date is read and written under a mutex.
 */
#include "platform/engine/calendar.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/engine/process_state.h"

namespace engine {

namespace {

struct CalendarState {
  std::mutex mutex;
  std::optional<Date> fixed;
};
CalendarState& S() { return ProcessState::Of<CalendarState>(); }

// True for an empty text as well. Parse has fixed the lengths at 4, 2 and 2 by then, so std::stoi
// gets one to four digits and cannot throw.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<Date> Date::Parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return std::nullopt;
  Date date{std::stoi(std::string(y)), std::stoi(std::string(m)), std::stoi(std::string(d))};
  const std::chrono::year_month_day ymd{std::chrono::year(date.year), std::chrono::month(date.month),
                                        std::chrono::day(date.day)};
  // Digits in the right places are not yet a date: 2023-02-29 gets this far and is refused here.
  if (!ymd.ok()) return std::nullopt;
  return date;
}

std::string Date::ToString() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

int Date::DaysSinceEpoch() const {
  const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // 1970-01-01 gives 0, the day after it 1 and the day before it -1.
  return std::chrono::sys_days(ymd).time_since_epoch().count();
}

Date Date::FromDaysSinceEpoch(int days) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(days))};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Date Calendar::Today() {
  {
    std::lock_guard lock(S().mutex);
    if (S().fixed) return *S().fixed;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January
  // 2024.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Calendar::SetToday(Date date) {
  std::lock_guard lock(S().mutex);
  S().fixed = date;
}

void Calendar::UseSystemDate() {
  std::lock_guard lock(S().mutex);
  S().fixed.reset();
}

}  // namespace engine
