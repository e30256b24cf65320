// The four lookups: the browse-table algorithm with a page of 11 rows in a box at
// the left of the window, the search text inside the box above a dividing line, and
// the highlighted record's description to the right of the box.
#include "maintenance/lookups.h"

#include "maintenance/forms.h"
#include "maintenance/master_table.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kBlueWindow = 0x17;    // grey on blue
constexpr screen::Attr kGreyWindow = 0x70;    // black on grey
constexpr screen::Attr kSearchColour = 0x7F;  // white on grey
constexpr screen::Attr kWhiteOnBlue = 0x1F;

// A lookup's look: the window's column, width and colour, the box's right edge, the
// bar's width, and the description slot; the hot fields share the slot's row.
TableLook lookup_look(int col, int cols, screen::Attr colour, int box_right, int bar_width, int slot_row,
                      int slot_col, int slot_attr) {
  return TableLook{{col, 16, cols, colour},
                   {11, 4, 1, box_right, 3, bar_width, true},
                   {slot_row, slot_col, slot_attr},
                   {2, 4, kSearchColour, 0},
                   slot_row};
}

}  // namespace

void SWCATS() {
  static const TableSpec spec =
      master_table(kCategories, lookup_look(7, 40, kBlueWindow, 8, 4, 4, 11, screen::kBase), SWCATE);
  run_browse_table(spec);
}

void SWPUBS() {
  static const TableSpec spec =
      master_table(kPublishers, lookup_look(8, 46, kBlueWindow, 14, 10, 6, 17, screen::kBase), SWPUBE);
  run_browse_table(spec);
}

void SWREGS1() {
  static const TableSpec spec =
      master_table(kSoftware, lookup_look(23, 46, kGreyWindow, 14, 10, 9, 17, kWhiteOnBlue), SWREGES);
  run_browse_table(spec);
}

void SWUSES2() {
  static const TableSpec spec =
      master_table(kSystems, lookup_look(23, 46, kGreyWindow, 14, 10, 9, 17, kWhiteOnBlue), SWUSEES);
  run_browse_table(spec);
}

}  // namespace kel::maintenance
