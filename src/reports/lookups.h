// What the reports look up and derive for their slots.
#pragma once

#include <string_view>

#include "services/records/indexed_file.h"

namespace kel::reports {

// GET of a related record by the key value set in its buffer; a record that is not
// on file leaves the buffer cleared, so its fields print blank.
void look_up(records::IndexedFile& file, records::KeyId key);

// The licence text of a REG:LICENSE code; blank for a code outside the table.
std::string_view license_text(char code);

}  // namespace kel::reports
