#include "cli/tables.h"

#include <algorithm>
#include <cstring>

#include "data/records.h"
#include "services/fixed_string.h"
#include "services/records/text_codec.h"
#include "services/values.h"

namespace kel::cli {
namespace {

using domain::FieldRule;
using domain::ValueKind;
using records::FieldSpec;
using records::FieldType;

// The CP437 bytes of UTF-8 text, if every character has one and none is a control
// character (which no form lets anybody type, and which would break a report's
// lines).
std::optional<std::string> storable(std::string_view utf8) {
  for (unsigned char c : utf8)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  std::string out(utf8.size(), ' ');
  out.resize(records::text_codec::to_cp437(utf8, out.data(), out.size()));
  // Characters outside the code page come back as '?'.
  auto marks = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
  if (marks(out) != marks(utf8)) return std::nullopt;
  return out;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string bytes(text.size(), ' ');
  bytes.resize(records::text_codec::to_cp437(text, bytes.data(), bytes.size()));
  std::string out;
  records::text_codec::append_utf8(bytes, out);
  return out;
}

const std::vector<Table>& tables() {
  static const std::vector<Table> t{
      {"categories", domain::category_rules, &data::CAT, data::CAT_KEY::BY_CATEGORY},
      {"publishers", domain::publisher_rules, &data::PUB, data::PUB_KEY::BY_NICKNAME},
      {"software", domain::software_rules, &data::REG, data::REG_KEY::BY_NICKNAME},
      {"systems", domain::system_rules, &data::USE, data::USE_KEY::BY_SYSTEMID},
      {"installations", domain::installation_rules, &data::SBS, data::SBS_KEY::BY_SOFTWARE},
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
    records::text_codec::append_utf8(rtrim({image + f.offset, f.length}), out);
  } else if (rule.kind == ValueKind::Date) {
    out += iso_date(int32_t(read_int(image + f.offset, f.length)));
  } else {
    out += std::to_string(read_int(image + f.offset, f.length));
  }
}

std::optional<std::string> store_field_text(const FieldSpec& f, const FieldRule& rule, std::string_view text,
                                            char* image) {
  if (f.type == FieldType::String) {
    const auto bytes = storable(text);
    if (!bytes) return std::string("holds a character that cannot be stored (a control character or one "
                                   "outside the PC character set)");
    const std::string_view value = rtrim(*bytes);
    if (auto fault = domain::text_fault(rule, f.length, value)) return fault;
    const std::string padded = pad(value, f.length);
    std::memcpy(image + f.offset, padded.data(), f.length);
    return std::nullopt;
  }
  if (rule.kind == ValueKind::Date) {
    const auto day = parse_date(text);
    if (!day) return std::string("not a date (YYYY-MM-DD or mm/dd/yy, 1801 to 2099)");
    write_int(image + f.offset, f.length, *day);
    return std::nullopt;
  }
  const auto value = parse_number(text);
  if (!value) return std::string("not a whole number");
  if (auto fault = domain::number_fault(rule, *value)) return fault;
  write_int(image + f.offset, f.length, *value);
  return std::nullopt;
}

}  // namespace kel::cli
