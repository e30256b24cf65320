/*
 * Checks the conversion between dates and day numbers, and between day numbers and the text users
 * read and type. Day numbers count from 28 December 1800, and 0 also stands for a blank date.
 * Parsing takes the century of a two-digit year from the current year, so the tests that parse fix
 * the clock first and release it at the end, as it is shared by the whole program.
 */
#include "services/calendar.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(Calendar, FixedPointsOfTheDayNumbers) {
  struct Case {
    CivilDate date;
    int32_t day;
  };
  const Case kCases[] = {
      {{1800, 12, 28}, 0},      // outside the valid years, so checked through civil_date
      {{1801, 1, 1}, 4},
      {{1901, 1, 1}, 36528},
      {{1993, 3, 5}, 70194},
      {{2000, 2, 29}, 72746},
      {{2099, 12, 31}, 109211},
  };
  for (const Case& c : kCases) {
    CivilDate back = civil_date(c.day);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
    // Day 0 can be checked in one direction only, because day_number refuses the year 1800.
    if (c.day != 0) {
      EXPECT_EQ(day_number(c.date), c.day);
    }
  }
}

TEST(Calendar, ValidYearsAndImpossibleDates) {
  // These two dates lie just outside the valid years 1801 to 2099, one on each side.
  EXPECT_FALSE(day_number({1800, 12, 31}));
  EXPECT_FALSE(day_number({2100, 1, 1}));
  EXPECT_FALSE(day_number({1900, 2, 29}));  // 1900 was no leap year
  EXPECT_TRUE(day_number({1904, 2, 29}));
  EXPECT_FALSE(day_number({1993, 13, 1}));
  EXPECT_FALSE(day_number({1993, 4, 31}));
}

TEST(Calendar, Pictures) {
  int32_t d = *day_number({1993, 3, 5});
  EXPECT_EQ(format_mmddyy(d), "03/05/93");
  EXPECT_EQ(format_yymmdd(d), "93/03/05");
  EXPECT_EQ(format_mmddyy(0), "        ");
  EXPECT_EQ(format_mmddyy(*day_number({2026, 12, 22})), "12/22/26");
}

TEST(Calendar, ATwoDigitYearIsTheOneInTheWindowAroundTheCurrentYear) {
  struct Case {
    int typed, current, year;
  };
  // The window runs from 80 years back to 19 years ahead. In 2026 that is 1946 to 2045, so 45 is
  // 2045 and 46 is 1946; in 2000 the turn comes between 19 and 20.
  const Case kCases[] = {
      {26, 2026, 2026}, {99, 2026, 1999}, {45, 2026, 2045}, {46, 2026, 1946},
      {0, 2026, 2000},  {0, 1999, 2000},  {19, 2000, 2019}, {20, 2000, 1920},
  };
  for (const Case& c : kCases) EXPECT_EQ(full_year(c.typed, c.current), c.year) << c.typed << " in " << c.current;

  fix_clock(Clock{*day_number({2026, 12, 24}), 12, 0, 0});
  EXPECT_EQ(parse_mmddyy("12/24/26"), day_number({2026, 12, 24}));
  EXPECT_EQ(parse_mmddyy("1/5/46"), day_number({1946, 1, 5}));
  EXPECT_EQ(parse_mmddyy("1/5/1930"), day_number({1930, 1, 5}));  // four digits: as typed
  fix_clock(std::nullopt);
}

TEST(Calendar, ParsingWhatUsersType) {
  fix_clock(Clock{*day_number({2026, 12, 24}), 12, 0, 0});
  struct Case {
    const char* text;
    std::optional<int32_t> day;
  };
  // A blank date is valid and gives 0, while an impossible or incomplete one gives no value;
  // callers must tell the two apart.
  const Case kCases[] = {
      {"03/05/93", day_number({1993, 3, 5})},
      {"3/5/93", day_number({1993, 3, 5})},
      {"  /  /  ", 0},
      {"", 0},
      {"03/05/2026", day_number({2026, 3, 5})},  // a full year is taken as typed
      {"13/45/93", std::nullopt},
      {"02/29/93", std::nullopt},
      {"02/29/92", day_number({1992, 2, 29})},
      {"03/05", std::nullopt},
      {"ab/cd/ef", std::nullopt},
      {"03/05/933", std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(parse_mmddyy(c.text), c.day) << c.text;
  fix_clock(std::nullopt);
}

}  // namespace
}  // namespace kel
