// How the browse tables and the lookups of the master files are drawn: a boxed
// column of keys with a shadow, the highlighted record's description in a slot, and
// the search text. An instance is its file and the places where its look differs.
#pragma once

#include <string>

#include "maintenance/browse_table.h"

namespace kel::maintenance {

// The file a table shows, and what it shows of a record.
struct MasterFile {
  records::IndexedFile& (*file)();
  char* buffer;
  records::KeyId key;
  std::string (*key_shown)();
  std::string (*description)();
};
extern const MasterFile kCategories, kPublishers, kSoftware, kSystems;

// Where things lie, in window rows and columns; the window is on row 6 of the
// screen and the box fills its rows 1 to 15.
struct TableLook {
  struct {
    int col, rows, cols;
    screen::Attr colour;
  } window;
  struct {
    int page_size, row;      // the list's rows, and the window row of its first
    int box_left, box_right;
    int bar_col, bar_width;  // the key is shown from the column after bar_col
    bool divider;            // a line under the search text, inside the box
  } list;
  struct {
    int row, col;
    int attr;
  } description;  // 30 characters
  struct {
    int row, col;
    int attr;
    int label_col;  // "Search:" before the text; 0 for none
  } search;
  int hot_row;  // the hot fields stand in the window's last column
};

// `form` adds, changes and deletes; nullptr for none.
TableSpec master_table(const MasterFile& file, const TableLook& look, void (*form)());

}  // namespace kel::maintenance
