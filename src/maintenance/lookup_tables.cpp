// The four lookups: the browse-table algorithm with a page of 11 rows in a box at
// the left of the window, the search text inside the box above a dividing line, and
// the highlighted record's description to the right of the box.
#include "maintenance/lookup_tables.h"

#include "maintenance/category_publisher_forms.h"
#include "maintenance/master_table.h"
#include "maintenance/software_forms.h"
#include "maintenance/system_forms.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kBlueWindow = 0x17;    // grey on blue
constexpr screen::Attr kGreyWindow = 0x70;    // black on grey
constexpr screen::Attr kSearchColour = 0x7F;  // white on grey
constexpr screen::Attr kWhiteOnBlue = 0x1F;

// What tells one lookup's look from another's: the window's column, width and
// colour, the box's right edge, the bar's width, and the description slot; the hot
// fields share the slot's row.
struct LookupLook {
  int col, cols;
  screen::Attr colour;
  int box_right, bar_width;
  int slot_row, slot_col, slot_attr;
};

TableLook lookup_look(const LookupLook& l) {
  return TableLook{
      .window = {.col = l.col, .rows = 16, .cols = l.cols, .colour = l.colour},
      .list = {.page_size = 11, .row = 4, .box_left = 1, .box_right = l.box_right, .bar_col = 3,
               .bar_width = l.bar_width, .divider = true},
      .description = {.row = l.slot_row, .col = l.slot_col, .attr = l.slot_attr},
      .search = {.row = 2, .col = 4, .attr = kSearchColour, .label_col = 0},
      .hot_row = l.slot_row,
  };
}

// The installation forms' two lookups look alike, in grey.
constexpr LookupLook kInstallationLookup{.col = 23, .cols = 46, .colour = kGreyWindow, .box_right = 14,
                                         .bar_width = 10, .slot_row = 9, .slot_col = 17, .slot_attr = kWhiteOnBlue};

}  // namespace

void SWCATS() {
  static const TableSpec spec =
      master_table(kCategories,
                   lookup_look({.col = 7, .cols = 40, .colour = kBlueWindow, .box_right = 8, .bar_width = 4,
                                .slot_row = 4, .slot_col = 11, .slot_attr = screen::kBase}),
                   SWCATE);
  run_browse_table(spec);
}

void SWPUBS() {
  static const TableSpec spec =
      master_table(kPublishers,
                   lookup_look({.col = 8, .cols = 46, .colour = kBlueWindow, .box_right = 14, .bar_width = 10,
                                .slot_row = 6, .slot_col = 17, .slot_attr = screen::kBase}),
                   SWPUBE);
  run_browse_table(spec);
}

void SWREGS1() {
  static const TableSpec spec = master_table(kSoftware, lookup_look(kInstallationLookup), SWREGES);
  run_browse_table(spec);
}

void SWUSES2() {
  static const TableSpec spec = master_table(kSystems, lookup_look(kInstallationLookup), SWUSEES);
  run_browse_table(spec);
}

}  // namespace kel::maintenance
