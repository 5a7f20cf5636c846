#pragma once
// The device's local calendar date. Hosts and tests may set it (a scenario's `date` step);
// otherwise it follows the system clock in the local time zone. Dates are stored in one
// fixed text form, "YYYY-MM-DD", whatever the language of the device.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Date {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  // Only a real day of the proleptic Gregorian calendar, exactly "YYYY-MM-DD".
  static std::optional<Date> Parse(std::string_view text);
  std::string ToString() const;
  // Days since 1970-01-01 (negative before).
  int DaysSinceEpoch() const;
  static Date FromDaysSinceEpoch(int days);
  Date AddDays(int days) const { return FromDaysSinceEpoch(DaysSinceEpoch() + days); }
  // Whole days from `earlier` to this date.
  int DaysSince(const Date& earlier) const { return DaysSinceEpoch() - earlier.DaysSinceEpoch(); }

  friend auto operator<=>(const Date&, const Date&) = default;
};

class Calendar {
 public:
  static Date Today();
  // Fixes today's date until it is set again or cleared.
  static void SetToday(Date date);
  static void UseSystemDate();
};

}  // namespace engine
