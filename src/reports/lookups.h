// What the reports look up and derive for their slots.
#pragma once

#include <string_view>

#include "services/records/indexed_file.h"

namespace kel::reports {

// GET of a related record into `buffer` (the file's record buffer) by the key value
// set in it; a record that is not on file leaves the buffer cleared, so its fields
// print blank. The error state is that of the GET.
//
// A report looks up the same few publishers and categories over and over: the
// answers of one report run are remembered (a bounded number per file and key), so
// that a repeated lookup costs a copy instead of a read.
void look_up(records::IndexedFile& file, records::KeyId key, void* buffer);
// Forgets the remembered answers: every report run starts from the files.
void forget_lookups();

// The licence text of a REG:LICENSE code; blank for a code outside the table.
std::string_view license_text(char code);

}  // namespace kel::reports
