// Dates and times as the system shows them. A date is a day number counted from
// 28 December 1800 (day 0; 1 January 1801 is 4; 1 January 1901 is 36528); valid
// dates lie in the years 1801 to 2099; 0 stands for no date and shows blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

struct CivilDate {
  int year, month, day;
};

// Day number of a civil date; nullopt outside 1801..2099 or for an impossible date.
std::optional<int32_t> day_number(CivilDate d);
// Civil date of a day number (>= 1).
CivilDate civil_date(int32_t day);

// "mm/dd/yy"; blank (8 blanks) for 0.
std::string format_mmddyy(int32_t day);
// "yy/mm/dd"; blank for 0.
std::string format_yymmdd(int32_t day);
// Parses what a user typed into a mm/dd/yy field: blank gives 0; "m/d/yy" and
// "mm/dd/yy" forms; a two-digit year means the one year ending in those digits from
// 80 years before the current year to 19 years after it (in 2026: 26 is 2026, 99 is
// 1999, 45 is 2045, 46 is 1946); a four-digit year is taken as it is. nullopt when
// the text is not a valid date.
std::optional<int32_t> parse_mmddyy(std::string_view text);
// The year a two-digit year stands for, in the window of `current_year`.
int full_year(int two_digits, int current_year);

// The clock of the system: local date (day number) and time of day. Tests may fix it.
struct Clock {
  int32_t day;     // day number of today
  int hour;        // 0..23
  int minute;      // 0..59
  int second;      // 0..59
};
Clock now();
// Fixes the clock for tests; nullopt returns to the real clock.
void fix_clock(std::optional<Clock> clock);

}  // namespace kel
