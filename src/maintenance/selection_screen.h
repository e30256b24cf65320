// The selection-screen engine: the frame from which one master file is maintained.
// The user chooses a mode on a one-line menu, picks the record in the file's browse
// table, and the file's form does the work; the screen only sets the stage
// (ACTION_CODE, the buffer) and restores ACTION_CODE after every call.
#pragma once

#include <string_view>

#include "services/records/indexed_file.h"
#include "services/screen/fields.h"

namespace kel::maintenance {

struct SelectionSpec {
  records::IndexedFile& (*file)();
  records::KeyId key;      // the table reopens at the record whose key the buffer holds
  std::string_view title;  // on the top border
  std::string_view label;  // row 4
  int pick_col;            // field 3, row 5
  int form_col;            // field 4, row 5
  void (*listing)();
  void (*table)();
  void (*form)();
};

void run_selection_screen(const SelectionSpec& spec);

}  // namespace kel::maintenance
