// What a record must be for the forms to store it: which fields must be filled in,
// which take capitals only, the licence codes, the number of users, the amounts and
// dates the fields hold, and which codes must name a record of another file. The
// forms take their fields' rules from here, and the command line's import checks
// every row against the same tables, so a record one accepts the other accepts too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/records/indexed_file.h"

namespace kel::domain {

enum class ValueKind {
  Text,     // as typed, at most the field's width
  Number,   // a whole number within the rule's range
  Date,     // a day number, 0 for none
  Licence,  // one of the licence codes of licences.h
};

// A code that must name a record of another file, found by that file's key (the
// software form's category and publisher lookups, the installation forms' lookups).
struct Reference {
  records::IndexedFile& (*file)();
  records::KeyId key;
  std::string_view what;  // "category", for the reason a value is refused
};

struct FieldRule {
  std::string_view field;  // the layout's field name
  ValueKind kind = ValueKind::Text;
  bool required = false;   // not left blank
  bool upper = false;      // capitals only: the form turns typed letters a-z into A-Z
  int64_t low = 0, high = 0;  // the range of a Number
  const Reference* reference = nullptr;
};

struct RecordRules {
  records::IndexedFile& (*file)();
  // The key the form's duplicate test uses; a second record with its value is
  // refused.
  records::KeyId key;
  std::vector<FieldRule> fields;  // in the layout's order
};

const RecordRules& category_rules();
const RecordRules& publisher_rules();
const RecordRules& software_rules();
const RecordRules& system_rules();
const RecordRules& installation_rules();

// The rule of one field of a record.
const FieldRule& rule_of(const RecordRules& rules, std::string_view field);

// Why a value breaks its field's rule, in words; nullopt when it keeps it. Text is
// the field's CP437 bytes without trailing blanks; numbers, dates and licences are
// checked by their value (a date is valid once it is a day number).
std::optional<std::string> text_fault(const FieldRule& rule, size_t width, std::string_view text);
std::optional<std::string> number_fault(const FieldRule& rule, int64_t value);

// The number of users the software form takes.
constexpr int64_t kMaxUsers = 999;

}  // namespace kel::domain
