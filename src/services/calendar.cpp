/*
 * Converts between civil dates and day numbers, and builds the date formats, the parser and the
 * clock on that pair. Both conversions count in years that begin in March and in 400-year eras of
 * 146097 days, shifted by kEpoch. Parsing a two-digit year asks now() for the current year, so a
 * fixed clock changes its result as well.
 */
#include "services/calendar.h"

#include <ctime>
#include <utility>

namespace kel {
namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// REQUIRES: m is 1 to 12, as it indexes the table; day_number() tests the month before it calls
// this.
int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days from 1 March of year 0 (proleptic Gregorian); the usual civil-from-days pair.
constexpr int64_t days_from_civil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last in its
  // year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month, with March as month 0: April gives (153 * 1 + 2) / 5 = 31, December
  // (153 * 9 + 2) / 5 = 275.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// constexpr, so that dates work while other static objects are still being built.
constexpr int64_t kEpoch = days_from_civil(1800, 12, 28);

std::optional<Clock> g_fixed;

}  // namespace

std::optional<int32_t> day_number(CivilDate d) {
  if (d.year < 1801 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > days_in_month(d.year, d.month))
    return std::nullopt;
  return int32_t(days_from_civil(d.year, d.month, d.day) - kEpoch);
}

CivilDate civil_date(int32_t day) {
  // Day 4, for example, gives era 4, year 200 of the era, day of year 306 and month index 10: 1
  // January, and as January belongs to the next civil year, 1801.
  int64_t z = day + kEpoch;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  const int y = int(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

namespace {

// "aa/bb/cc", each two digits. Reports print a date on every line: no formatted print.
std::string slashed(int a, int b, int c) {
  // Each number must be 0 to 99, or the characters written are not digits.
  std::string text = "00/00/00";
  for (auto [at, n] : {std::pair{0, a}, std::pair{3, b}, std::pair{6, c}}) {
    text[size_t(at)] = char('0' + n / 10);
    text[size_t(at) + 1] = char('0' + n % 10);
  }
  return text;
}

}  // namespace

std::string format_mmddyy(int32_t day) {
  if (day == 0) return std::string(8, ' ');
  const CivilDate c = civil_date(day);
  return slashed(c.month, c.day, c.year % 100);
}

std::string format_yymmdd(int32_t day) {
  if (day == 0) return std::string(8, ' ');
  const CivilDate c = civil_date(day);
  return slashed(c.year % 100, c.month, c.day);
}

std::optional<int32_t> parse_mmddyy(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  text = text.substr(b, e - b);
  if (text.find_first_not_of(" /") == std::string_view::npos) return 0;  // an empty picture
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int k = 0;
  for (char c : text) {
    if (c == '/' || c == '-') {
      if (++k > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      parts[k] = parts[k] * 10 + (c - '0');
      // Four digits at most also keeps the number far from overflow.
      if (++digits[k] > 4) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Month and day take one or two digits; a blank inside the text has already been refused above.
  if (k != 2 || digits[0] == 0 || digits[1] == 0 || digits[0] > 2 || digits[1] > 2) return std::nullopt;
  int year = parts[2];
  if (digits[2] == 2) {
    year = full_year(year, civil_date(now().day).year);
  } else if (digits[2] != 4) {
    return std::nullopt;
  }
  return day_number({year, parts[0], parts[1]});
}

int full_year(int two_digits, int current_year) {
  // Nobody records software bought a century ago: the window reaches 80 years back.
  const int first = current_year - 80;
  // In 2026 `first` is 1946, so 26 gives 1946 + (26 - 46 + 100) % 100 = 2026; the + 100 keeps the
  // remainder from going negative.
  return first + (two_digits - first % 100 + 100) % 100;
}

Clock now() {
  // Tested before the cached time, so fixing or releasing the clock takes effect at once.
  if (g_fixed) return *g_fixed;
  // A report asks after every record it reads; the local time is worked out once a
  // second.
  static std::time_t last = -1;
  static Clock clock{};
  const std::time_t t = std::time(nullptr);
  if (t == last) return clock;
  std::tm tm{};
  localtime_r(&t, &tm);
  // A local date outside 1801 to 2099 becomes day 0, no date.
  int32_t day = day_number({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}).value_or(0);
  clock = {day, tm.tm_hour, tm.tm_min, tm.tm_sec};
  last = t;
  return clock;
}

void fix_clock(std::optional<Clock> clock) { g_fixed = clock; }

}  // namespace kel
