/*
 * Checks the text form and day arithmetic of Date, then the current day that Calendar reports.
 * Dates are plain values and need no engine, while the Calendar test runs inside a TestWorld,
 * because a day set there must end with that world.
 */
#include "platform/engine/calendar.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/world/test_world.h"

namespace {

using engine::Calendar;
using engine::Date;

TEST(DateText, OnlyRealDaysInTheOneFixedFormParse) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2024-02-29", true},  {"2023-02-29", false},  {"2026-12-31", true}, {"2026-13-01", false},
      {"2026-00-10", false}, {"2026-04-31", false},  {"26-04-01", false},  {"2026-4-01", false},
      {"2026/04/01", false}, {"2026-04-01 ", false}, {"", false},          {"24.12.2026", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto date = Date::Parse(c.text);
    EXPECT_EQ(date.has_value(), c.ok);
    // Text that parses must also print back unchanged, which holds the form to one spelling per
    // day.
    if (date) { EXPECT_EQ(date->ToString(), c.text); }
  }
  EXPECT_EQ((Date{987, 3, 5}).ToString(), "0987-03-05");
}

TEST(DateText, DayArithmeticCrossesMonthsYearsAndLeapDays) {
  const Date d{2024, 2, 28};
  EXPECT_EQ(d.AddDays(1).ToString(), "2024-02-29");
  EXPECT_EQ(d.AddDays(2).ToString(), "2024-03-01");
  EXPECT_EQ((Date{2026, 12, 31}).AddDays(1).ToString(), "2027-01-01");
  // 24 to 31 December is 7 days, and New Year's Day makes 8.
  EXPECT_EQ((Date{2027, 1, 1}).DaysSince(Date{2026, 12, 24}), 8);
  EXPECT_EQ((Date{1970, 1, 1}).DaysSinceEpoch(), 0);
  EXPECT_EQ(Date::FromDaysSinceEpoch(-1).ToString(), "1969-12-31");
  EXPECT_LT((Date{2026, 1, 31}), (Date{2026, 2, 1}));
}

TEST(CalendarToday, FollowsTheSystemUntilSetAndEachEngineStartsUnset) {
  {
    testkit::TestWorld tw;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    const Date system{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    EXPECT_LE(std::abs(Calendar::Today().DaysSince(system)), 1);  // midnight may pass meanwhile
    Calendar::SetToday({2001, 2, 27});
    EXPECT_EQ(Calendar::Today().ToString(), "2001-02-27");
    // 2001 has no leap day: 28 February, 1 March, 2 March.
    Calendar::SetToday(Calendar::Today().AddDays(3));
    EXPECT_EQ(Calendar::Today().ToString(), "2001-03-02");
    Calendar::UseSystemDate();
    EXPECT_LE(std::abs(Calendar::Today().DaysSince(system)), 1);
    // Stays set as this world ends, so the next one would show it if it carried over.
    Calendar::SetToday({2001, 3, 2});
  }
  testkit::TestWorld next;
  EXPECT_NE(Calendar::Today().ToString(), "2001-03-02");
}

}  // namespace
