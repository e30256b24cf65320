/*
 * Translates between fixed-layout record images and the UTF-8 text of the command line. A table
 * entry ties a name to its field rules, record buffer and export order, and the field functions
 * then work from a field's spec and rule. Both directions choose the same way: string type first,
 * then the date kind, then plain number, so a change to one needs its match in the other. Text on
 * its way into a record is refused at the first bad character, while text meant only for display
 * is converted whatever it holds.
 */
#include "cli/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/records.h"
#include "services/fixed_string.h"
#include "services/cp437.h"
#include "services/records/text_codec.h"
#include "services/values.h"

namespace kel::cli {
namespace {

using domain::FieldRule;
using domain::ValueKind;
using records::FieldSpec;
using records::FieldType;

// The bytes no form takes from the keyboard: control characters, which would also
// steer a terminal or printer a report goes to, and the blank-looking 0xFF.
bool typeable(uint8_t byte) { return byte >= 0x20 && byte != 0x7F && byte != 0xFF; }

// Two digits a byte, separated by blanks: a carriage return and line feed give "0D 0A".
std::string hex(std::string_view bytes) {
  std::string out;
  char two[4];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02X", c);
    out += (out.empty() ? "" : " ") + std::string(two);
  }
  return out;
}

}  // namespace

// The CP437 bytes of the UTF-8 `text` in `bytes`, or why they cannot be stored,
// naming the character (from 1) where the fault is.
std::optional<std::string> to_record_text(std::string_view text, std::string& bytes) {
  bytes.clear();
  // Bytes and characters are counted apart, since a character may take several bytes: in "éx" the
  // x is character 2 but starts at byte 2, counted from 0.
  for (size_t at = 0, character = 1; at < text.size(); ++character) {
    const kel::cp437::Utf8Char c = kel::cp437::decode_utf8(text.substr(at));
    const std::string where = "character " + std::to_string(character);
    // A length of 0 marks a faulty sequence; going on would never advance. The message shows up to
    // three bytes, fewer at the end of the text.
    if (c.length == 0) {
      return where + " is no valid UTF-8 (bytes " + hex(text.substr(at, std::min<size_t>(3, text.size() - at))) + ")";
    }
    const int byte = kel::cp437::from_unicode(c.code_point);
    if (byte < 0) return where + " is outside the PC character set";
    // The converted byte is tested, not the code point, because the byte is what would be stored
    // in the record.
    if (!typeable(uint8_t(byte))) {
      return where + " stands for the control byte " + hex(std::string(1, char(byte))) +
             ", which no form takes";
    }
    bytes.push_back(char(byte));
    at += c.length;
  }
  return std::nullopt;
}

std::string printable(std::string_view text) {
  // A CP437 character is one byte and comes from at least one byte of input, so a buffer as long
  // as the text suffices; it is then cut to the count returned.
  std::string bytes(text.size(), ' ');
  bytes.resize(records::text_codec::to_cp437(text, bytes.data(), bytes.size()));
  std::string out;
  records::text_codec::append_utf8(bytes, out);
  return out;
}

const std::vector<Table>& tables() {
  // Built once, on the first call, and never changed afterwards, so the pointers find_table
  // returns stay valid.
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
    // The field is blank-padded to its full length and has no terminator, so its end comes from
    // the spec.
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
    std::string bytes;
    if (auto fault = to_record_text(text, bytes)) return fault;
    const std::string_view value = rtrim(bytes);
    // The rule judges the value without trailing blanks: "ABC  " for a three-byte field is checked
    // as "ABC".
    if (auto fault = domain::text_fault(rule, f.length, value)) return fault;
    // Padding to the full length overwrites what the field held before and gives memcpy all the
    // bytes it reads.
    const std::string padded = pad(value, f.length);
    std::memcpy(image + f.offset, padded.data(), f.length);
    return std::nullopt;
  }
  // Dates are stored as integer day numbers, so the kind must be tested before the text is taken
  // for a plain number.
  if (rule.kind == ValueKind::Date) {
    const auto day = parse_date(text);
    if (!day) return std::string("not a date (YYYY-MM-DD or mm/dd/yy, 1801 to 2099)");
    write_int(image + f.offset, f.length, *day);
    return std::nullopt;
  }
  const auto value = parse_number(text);
  if (!value) return std::string("not a whole number");
  // Checked before the write, so a refused number leaves the field's old bytes in the image.
  if (auto fault = domain::number_fault(rule, *value)) return fault;
  write_int(image + f.offset, f.length, *value);
  return std::nullopt;
}

}  // namespace kel::cli
