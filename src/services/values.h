// The values of record fields and their text forms: SHORT and LONG numbers as the
// record images hold them, whole numbers as they are typed and shown (amounts with
// their decimals and thousands commas), dates as the command line writes and reads
// them. The screens' fields and the command line's CSV files both take their values
// from here, so a number or a date one accepts the other accepts too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

// SHORT and LONG fields of a record image: little-endian, `length` 2 or 4 bytes.
int64_t read_int(const char* p, size_t length);
// Writes the low `length` bytes of `value`.
void write_int(char* p, size_t length, int64_t value);

// A number as it is typed: an optional sign, digits (commas only between thousands), an
// optional fraction (rounded half away from zero). Blank gives 0; nullopt for
// anything else or more than 18 digits.
std::optional<int64_t> parse_number(std::string_view text);
// A whole number with `decimals` zeros after the point and, with `comma`, commas
// between thousands: "1,234.00", "-7". Not padded.
std::string number_text(int64_t value, int decimals, bool comma);

// A day number as YYYY-MM-DD; empty for 0 (no date).
std::string iso_date(int32_t day);
// YYYY-MM-DD, or mm/dd/yy as the forms take it (calendar.h), blanks around it
// ignored; empty (or blank) is no date, 0. nullopt for no valid date.
std::optional<int32_t> parse_date(std::string_view text);

}  // namespace kel
