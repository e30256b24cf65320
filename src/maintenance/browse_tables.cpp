// The four browse tables: a column of keys in a box at the right of the window, the
// highlighted record's description top left, and the search text after "Search:".
// All four add, change and delete through their file's form (Ins, Ctrl-Enter, Del
// and the Alt keys), and an empty file offers the add form at once.
#include "maintenance/browse_tables.h"

#include "maintenance/category_publisher_forms.h"
#include "maintenance/master_table.h"
#include "maintenance/software_forms.h"
#include "maintenance/system_forms.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kWindowColour = 0x17;  // grey on blue, as the selection screen
constexpr int kSearchRow = 17;

// What tells one browse table's look from another's: the window's columns, the box,
// the bar, "Search:" and the text after it.
struct BrowseLook {
  int col, cols;
  int box_left, box_right;
  int bar_col, bar_width;
  int label_col, text_col;
};

TableLook browse_look(const BrowseLook& b) {
  return TableLook{
      .window = {.col = b.col, .rows = 17, .cols = b.cols, .colour = kWindowColour},
      .list = {.page_size = 13, .row = 2, .box_left = b.box_left, .box_right = b.box_right, .bar_col = b.bar_col,
               .bar_width = b.bar_width, .divider = false},
      .description = {.row = 1, .col = 1, .attr = screen::kBase},
      .search = {.row = kSearchRow, .col = b.text_col, .attr = screen::kBase, .label_col = b.label_col},
      .hot_row = kSearchRow,
  };
}

// The publishers and the software packages share theirs: a column of 8-character keys.
constexpr BrowseLook kNicknameLook{.col = 17, .cols = 61, .box_left = 47, .box_right = 60, .bar_col = 49,
                                   .bar_width = 10, .label_col = 46, .text_col = 54};

}  // namespace

void SWCATT() {
  static const TableSpec spec =
      master_table(kCategories,
                   browse_look({.col = 17, .cols = 61, .box_left = 53, .box_right = 60, .bar_col = 55, .bar_width = 4,
                                .label_col = 52, .text_col = 60}),
                   SWCATE);
  run_browse_table(spec);
}

void SWPUBT() {
  static const TableSpec spec = master_table(kPublishers, browse_look(kNicknameLook), SWPUBE);
  run_browse_table(spec);
}

void SWREGT() {
  static const TableSpec spec = master_table(kSoftware, browse_look(kNicknameLook), SWREGE);
  run_browse_table(spec);
}

void SWUSET() {
  static const TableSpec spec =
      master_table(kSystems,
                   browse_look({.col = 19, .cols = 59, .box_left = 45, .box_right = 58, .bar_col = 47, .bar_width = 10,
                                .label_col = 44, .text_col = 52}),
                   SWUSEE);
  run_browse_table(spec);
}

}  // namespace kel::maintenance
