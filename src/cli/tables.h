// The five files as the command line names them (categories, publishers, software,
// systems, installations), and each field of a record as text in a CSV file:
// strings without their trailing blanks in UTF-8, numbers as whole numbers, dates as
// YYYY-MM-DD (empty for no date), the licence as its code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/field_rules.h"
#include "services/records/indexed_file.h"

namespace kel::cli {

struct Table {
  std::string_view name;  // "software"
  const domain::RecordRules& (*rules)();
  void* buffer;  // the file's record buffer
  records::KeyId order;  // records are exported in the order of this key

  records::IndexedFile& file() const { return rules().file(); }
  const records::Layout& layout() const { return file().layout(); }
};

const std::vector<Table>& tables();
// The table of a name, in any case; nullptr when there is none.
const Table* find_table(std::string_view name);
// "categories, publishers, software, systems, installations".
std::string table_names();

// The PC characters (CP437) of the UTF-8 `text` into `bytes`, when every character
// is one a form takes from the keyboard; else why not, naming the character (from
// 1) where the fault is.
std::optional<std::string> to_record_text(std::string_view text, std::string& bytes);

// Text read from a file, as it may be shown on a terminal: what is no valid UTF-8,
// and control characters, become the PC's glyphs, so nothing read can steer the
// terminal.
std::string printable(std::string_view text);

// Appends field `f` of the record `image` as its CSV text.
void append_field_text(const records::FieldSpec& f, const domain::FieldRule& rule, const char* image,
                       std::string& out);

// Puts the CSV text of field `f` into `image` under the field's rule; the reason
// the text is refused otherwise (the record is then left partly filled).
std::optional<std::string> store_field_text(const records::FieldSpec& f, const domain::FieldRule& rule,
                                            std::string_view text, char* image);

}  // namespace kel::cli
