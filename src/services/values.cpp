/*
 * Converts field values between record bytes, typed text and shown text, keeping no state between
 * calls. Both parsers trim first and return 0 for blank input but nullopt for bad input, so a
 * caller must test the optional, not the value.
 */
#include "services/values.h"

#include <cstdio>

#include "services/calendar.h"
#include "services/fixed_string.h"

namespace kel {

int64_t read_int(const char* p, size_t length) {
  uint32_t v = 0;
  for (size_t i = 0; i < length; ++i) v |= uint32_t(uint8_t(p[i])) << (8 * i);
  // The narrow cast carries the sign: bytes FF FF give 65535, which int16_t turns into -1.
  return length == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v));
}

// Higher bytes are dropped without a range check: 70000 written in 2 bytes reads back as 4464.
void write_int(char* p, size_t length, int64_t value) {
  auto v = uint64_t(value);
  for (size_t i = 0; i < length; ++i) p[i] = char(uint8_t(v >> (8 * i)));
}

std::optional<int64_t> parse_number(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return 0;
  size_t i = 0;
  const bool negative = t[0] == '-';
  if (t[0] == '-' || t[0] == '+') ++i;
  constexpr int kMaxDigits = 18;  // stays inside int64_t
  int64_t whole = 0;
  int digits = 0;
  // Commas stand between thousands: 1 to 3 digits before the first, exactly 3
  // after each.
  int group = 0;  // digits since the start or the last comma
  bool grouped = false;
  for (; i < t.size() && t[i] != '.'; ++i) {
    if (t[i] == ',') {
      // Rejects "1234,567" here; "12,34" fails at the check after the loop.
      if (group < 1 || group > 3 || (grouped && group != 3)) return std::nullopt;
      grouped = true;
      group = 0;
      continue;
    }
    if (t[i] < '0' || t[i] > '9' || ++digits > kMaxDigits) return std::nullopt;
    whole = whole * 10 + (t[i] - '0');
    ++group;
  }
  if (grouped && group != 3) return std::nullopt;
  bool round_up = false;
  if (i < t.size()) {  // the fraction: only its first digit matters for rounding
    for (size_t j = i + 1; j < t.size(); ++j) {
      if (t[j] < '0' || t[j] > '9') return std::nullopt;
      if (j == i + 1) round_up = t[j] >= '5';
      // Counted so that ".5" passes, giving 1, while a lone "." or "-" is refused below.
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  if (round_up) ++whole;
  // The sign goes on after rounding, so "-2.5" becomes -3.
  return negative ? -whole : whole;
}

std::string number_text(int64_t value, int decimals, bool comma) {
  const bool negative = value < 0;
  // Negating as unsigned also handles the lowest int64_t, whose positive value does not fit the
  // signed type.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  const std::string digits = std::to_string(magnitude);
  std::string text;
  if (negative) text.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of 3 digits remains: 1234567 gets one before the 2 and one
    // before the 5.
    if (comma && i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  if (decimals > 0) text += "." + std::string(size_t(decimals), '0');
  return text;
}

std::string iso_date(int32_t day) {
  if (day == 0) return {};
  const CivilDate d = civil_date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::optional<int32_t> parse_date(std::string_view text) {
  text = trim(text);
  if (text.empty()) return 0;
  auto digits = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  // The length test comes first because digits() indexes the text unchecked.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    return day_number({y, m, d});
  }
  return parse_mmddyy(text);
}

}  // namespace kel
