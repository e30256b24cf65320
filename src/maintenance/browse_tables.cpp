// The four browse tables: a column of keys in a box at the right of the window, the
// highlighted record's description top left, and the search text after "Search:".
// All four add, change and delete through their file's form (Ins, Ctrl-Enter, Del
// and the Alt keys), and an empty file offers the add form at once.
#include "maintenance/browse_tables.h"

#include "maintenance/forms.h"
#include "maintenance/master_table.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kWindowColour = 0x17;  // grey on blue, as the selection screen
constexpr int kSearchRow = 17;

// A browse table's look: window columns, the box, the bar, "Search:" and the text.
TableLook browse_look(int col, int cols, int box_left, int box_right, int bar_col, int bar_width, int label_col,
                      int text_col) {
  return TableLook{{col, 17, cols, kWindowColour},
                   {13, 2, box_left, box_right, bar_col, bar_width, false},
                   {1, 1, screen::kBase},
                   {kSearchRow, text_col, screen::kBase, label_col},
                   kSearchRow};
}

}  // namespace

void SWCATT() {
  static const TableSpec spec = master_table(kCategories, browse_look(17, 61, 53, 60, 55, 4, 52, 60), SWCATE);
  run_browse_table(spec);
}

void SWPUBT() {
  static const TableSpec spec = master_table(kPublishers, browse_look(17, 61, 47, 60, 49, 10, 46, 54), SWPUBE);
  run_browse_table(spec);
}

void SWREGT() {
  static const TableSpec spec = master_table(kSoftware, browse_look(17, 61, 47, 60, 49, 10, 46, 54), SWREGE);
  run_browse_table(spec);
}

void SWUSET() {
  static const TableSpec spec = master_table(kSystems, browse_look(19, 59, 45, 58, 47, 10, 44, 52), SWUSEE);
  run_browse_table(spec);
}

}  // namespace kel::maintenance
