/*
 * Checks the conversions between stored values and their text or bytes: numbers and dates typed
 * and shown, and integers in a record image. The parsers tell blank input, which gives 0, from
 * input they refuse, which gives no value.
 */
#include "services/values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/calendar.h"

namespace kel {
namespace {

// Fractions round to the nearest whole number, halves away from zero: 12.5 gives 13, -2.5 gives
// -3. Eighteen digits are accepted, but 1 followed by eighteen zeros is refused although an
// int64_t could hold it.
TEST(Values, NumbersAsTyped) {
  const std::pair<const char*, std::optional<int64_t>> kCases[] = {
      {"12", 12},  {" 1,234.00 ", 1234}, {"12.5", 13},         {"12.49", 12},        {"-2.5", -3},
      {"", 0},     {"   ", 0},           {"abc", std::nullopt}, {"1a", std::nullopt}, {".", std::nullopt},
      {"-", std::nullopt}, {"1.2.3", std::nullopt}, {",5", std::nullopt}, {"7.", 7},
      {"999999999999999999", 999999999999999999}, {"1000000000000000000", std::nullopt},
      // A comma stands between thousands only.
      {"1,234,567", 1234567}, {"12,345.5", 12346}, {"-1,234", -1234}, {"1,2,3", std::nullopt},
      {"12,34", std::nullopt}, {"1234,567", std::nullopt}, {"1,,234", std::nullopt}, {"123,", std::nullopt},
      {"1,234,56", std::nullopt}, {"1,2345", std::nullopt},
  };
  for (const auto& [text, value] : kCases) EXPECT_EQ(parse_number(text), value) << '"' << text << '"';
}

// The decimals are added as zeros, not taken from the value: 1234 with 2 shows 1,234.00. INT64_MIN
// is here because its positive counterpart does not fit in int64_t.
TEST(Values, NumbersAndAmountsShown) {
  struct Case {
    int64_t value;
    int decimals;
    bool comma;
    const char* text;
  };
  const Case kCases[] = {
      {0, 0, false, "0"},          {1234, 2, true, "1,234.00"}, {123, 0, true, "123"},
      {-1234567, 0, true, "-1,234,567"}, {-7, 1, false, "-7.0"}, {INT64_MIN, 0, false, "-9223372036854775808"},
  };
  for (const Case& c : kCases) EXPECT_EQ(number_text(c.value, c.decimals, c.comma), c.text) << c.value;
}

// Day 0 stands for no date and shows as empty text. The slash form puts the month first, so
// 03/05/1993 is 5 March.
TEST(Values, DatesAsTheCommandLineWritesAndReadsThem) {
  const int32_t day = *day_number({1993, 3, 5});
  EXPECT_EQ(iso_date(day), "1993-03-05");
  EXPECT_EQ(iso_date(0), "");
  const std::pair<const char*, std::optional<int32_t>> kCases[] = {
      {"1993-03-05", day}, {" 1993-03-05 ", day}, {"03/05/1993", day}, {"", 0}, {"  ", 0},
      {"1993-02-30", std::nullopt}, {"1993-3-5", std::nullopt}, {"1993-0a-05", std::nullopt},
      {"1800-12-31", std::nullopt}, {"yesterday", std::nullopt},
  };
  for (const auto& [text, parsed] : kCases) EXPECT_EQ(parse_date(text), parsed) << '"' << text << '"';
}

TEST(Values, ShortAndLongFieldsOfAnImage) {
  struct Case {
    size_t length;
    int64_t value;
    const char* bytes;
  };
  // The low byte comes first: 999 is 0x03E7, stored as E7 03. Reading extends the sign, so FF FF
  // is -1, not 65535.
  const Case kCases[] = {
      {2, 999, "\xE7\x03"}, {2, -1, "\xFF\xFF"}, {4, 70194, "\x32\x12\x01\x00"}, {4, INT32_MIN, "\x00\x00\x00\x80"},
  };
  for (const Case& c : kCases) {
    char image[4] = {};
    write_int(image, c.length, c.value);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(std::string(image, c.length), std::string(c.bytes, c.length)) << c.value;
    EXPECT_EQ(read_int(image, c.length), c.value);
  }
}

}  // namespace
}  // namespace kel
