#include "cli/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/records.h"
#include "services/calendar.h"
#include "services/fixed_string.h"
#include "services/records/cp437.h"
#include "services/screen/field_value.h"

namespace kel::cli {
namespace {

using maintenance::FieldRule;
using maintenance::ValueKind;
using records::FieldSpec;
using records::FieldType;

int64_t read_number(const FieldSpec& f, const char* image) {
  if (f.type == FieldType::Short) {
    Short s;
    std::memcpy(&s, image + f.offset, 2);
    return s.get();
  }
  Long l;
  std::memcpy(&l, image + f.offset, 4);
  return l.get();
}

void write_number(const FieldSpec& f, char* image, int64_t value) {
  if (f.type == FieldType::Short) {
    Short s;
    s.set(int16_t(value));
    std::memcpy(image + f.offset, &s, 2);
  } else {
    Long l;
    l.set(int32_t(value));
    std::memcpy(image + f.offset, &l, 4);
  }
}

std::string iso_date(int32_t day) {
  if (day == 0) return {};
  const CivilDate d = civil_date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// YYYY-MM-DD, or the form's own mm/dd/yy; empty is no date.
std::optional<int32_t> parse_date(std::string_view text) {
  if (text.empty()) return 0;
  auto digits = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    return day_number({y, m, d});
  }
  return parse_mmddyy(text);
}

// The CP437 bytes of UTF-8 text, if every character has one and none is a control
// character (which no form lets anybody type, and which would break a report's
// lines).
std::optional<std::string> storable(std::string_view utf8) {
  for (unsigned char c : utf8)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  std::string out(utf8.size(), ' ');
  out.resize(records::cp437::to_cp437(utf8, out.data(), out.size()));
  // Characters outside the code page come back as '?'.
  auto marks = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
  if (marks(out) != marks(utf8)) return std::nullopt;
  return out;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string bytes(text.size(), ' ');
  bytes.resize(records::cp437::to_cp437(text, bytes.data(), bytes.size()));
  std::string out;
  records::cp437::append_utf8(bytes, out);
  return out;
}

const std::vector<Table>& tables() {
  static const std::vector<Table> t{
      {"categories", maintenance::category_rules, &data::CAT, data::CAT_KEY::BY_CATEGORY},
      {"publishers", maintenance::publisher_rules, &data::PUB, data::PUB_KEY::BY_NICKNAME},
      {"software", maintenance::software_rules, &data::REG, data::REG_KEY::BY_NICKNAME},
      {"systems", maintenance::system_rules, &data::USE, data::USE_KEY::BY_SYSTEMID},
      {"installations", maintenance::installation_rules, &data::SBS, data::SBS_KEY::BY_SOFTWARE},
  };
  return t;
}

const Table* find_table(std::string_view name) {
  const std::string wanted = upper(name);
  for (const Table& t : tables())
    if (upper(t.name) == wanted) return &t;
  return nullptr;
}

std::string table_names() {
  std::string names;
  for (const Table& t : tables()) names += (names.empty() ? "" : ", ") + std::string(t.name);
  return names;
}

void append_field_text(const FieldSpec& f, const FieldRule& rule, const char* image, std::string& out) {
  if (f.type == FieldType::String) {
    records::cp437::append_utf8(rtrim({image + f.offset, f.length}), out);
  } else if (rule.kind == ValueKind::Date) {
    out += iso_date(int32_t(read_number(f, image)));
  } else {
    out += std::to_string(read_number(f, image));
  }
}

std::optional<std::string> store_field_text(const FieldSpec& f, const FieldRule& rule, std::string_view text,
                                            char* image) {
  if (f.type == FieldType::String) {
    const auto bytes = storable(text);
    if (!bytes) return std::string("holds a character that cannot be stored (a control character or one "
                                   "outside the PC character set)");
    const std::string_view value = rtrim(*bytes);
    if (auto fault = maintenance::text_fault(rule, f.length, value)) return fault;
    const std::string padded = pad(value, f.length);
    std::memcpy(image + f.offset, padded.data(), f.length);
    return std::nullopt;
  }
  if (rule.kind == ValueKind::Date) {
    const auto day = parse_date(trim(text));
    if (!day) return std::string("not a date (YYYY-MM-DD or mm/dd/yy, 1801 to 2099)");
    write_number(f, image, *day);
    return std::nullopt;
  }
  const auto value = screen::parse_number(text);
  if (!value) return std::string("not a whole number");
  if (auto fault = maintenance::number_fault(rule, *value)) return fault;
  write_number(f, image, *value);
  return std::nullopt;
}

}  // namespace kel::cli
