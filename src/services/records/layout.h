// How the records of a data file are laid out: the fields of a record image, where
// each lies in it, and the keys made of them. Every store keeps a file of this
// layout; the program declares its layouts once (src/data).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kel::records {

enum class FieldType { String, Short, Long };

struct FieldSpec {
  std::string_view name;  // "NICKNAME"
  FieldType type;
  size_t offset;
  size_t length;  // bytes: n for STRING(n), 2 for SHORT, 4 for LONG
};

struct KeySpec {
  std::string_view name;         // "BY_NICKNAME"
  bool unique;                   // key (duplicates refused) or index (allowed)
  std::vector<int> components;   // indexes into Layout::fields, in key order
};

struct Layout {
  std::string_view prefix;     // "REG"
  std::string_view file_name;  // "SWREG010.DAT"
  size_t record_length;
  std::vector<FieldSpec> fields;
  std::vector<KeySpec> keys;
};

// A key of a layout, by its index in Layout::keys.
using KeyId = int;
// The record-number order, for set_file-like uses where a KeyId is expected.
constexpr KeyId kRecordOrder = -1;

}  // namespace kel::records
