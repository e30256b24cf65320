/*
 * Builds the browse-table description for the four master files. A MasterFile says which buffer
 * and key to browse and how to turn the record in the buffer into text; a TableLook says where
 * things lie. The function at the end joins the two with the form that edits the file, and the
 * result is what the lookups hand to the browse table.
 */
#include "maintenance/master_table.h"

#include "data/records.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kBoxColour = 0x70;  // black on grey
constexpr screen::Attr kBarColour = 0x07;  // the reverse of the box
constexpr screen::Attr kShadowColour = 0x08;
constexpr int kWindowRow = 6, kBoxRows = 15, kDividerRow = 3, kSlotWidth = 30;

char* image(void* record) { return static_cast<char*>(record); }

}  // namespace

// The two lambdas take no record: they read the shared buffer when called, so the row's record
// must be in it by then. The three files below work the same way.
const MasterFile kCategories{.file = data::cat_file,
                             .buffer = image(&data::CAT),
                             .key = data::CAT_KEY::BY_CATEGORY,
                             .key_shown = [] { return data::CAT.CATEGORY.str(); },
                             .description = [] { return data::CAT.DESCRIPTION.str(); }};
const MasterFile kPublishers{.file = data::pub_file,
                             .buffer = image(&data::PUB),
                             .key = data::PUB_KEY::BY_NICKNAME,
                             .key_shown = [] { return data::PUB.NICKNAME.str(); },
                             .description = [] { return data::PUB.FULLNAME.str(); }};
const MasterFile kSoftware{.file = data::reg_file,
                           .buffer = image(&data::REG),
                           .key = data::REG_KEY::BY_NICKNAME,
                           .key_shown = [] { return data::REG.NICKNAME.str(); },
                           .description = [] { return data::REG.PRODUCT.str(); }};
const MasterFile kSystems{.file = data::use_file,
                          .buffer = image(&data::USE),
                          .key = data::USE_KEY::BY_SYSTEMID,
                          .key_shown = [] { return data::USE.SYSTEMID.str(); },
                          .description = [] { return data::USE.DESCRIPTION.str(); }};

TableSpec master_table(const MasterFile& f, const TableLook& look, void (*form)()) {
  TableSpec spec{};
  spec.file = f.file;
  spec.buffer = f.buffer;
  spec.key = f.key;
  spec.row_text = f.key_shown;
  spec.form = form;

  const auto& w = look.window;
  const auto& l = look.list;
  spec.screen = screen::ScreenDef{kWindowRow, w.col, w.rows, w.cols, w.colour, true, {}, {}};
  // Both edges belong to the box: box_left 1 and box_right 14 give 14 columns.
  const int box_cols = l.box_right - l.box_left + 1;
  auto& items = spec.screen.items;
  items.push_back(screen::Box{1, l.box_left, kBoxRows, box_cols, kBoxColour, screen::BoxStyle::Single, true});
  // Row 3 lies between the search text on row 2 and a list that starts on row 4, as the lookups
  // place them.
  if (l.divider) items.push_back(screen::Line{kDividerRow, l.box_left, box_cols, kBoxColour, true});
  // The shadow falls one row down and one column right. For a box in columns 1 to 14 this strip is
  // column 15, rows 2 to 16, and the next is row 16, columns 2 to 15, so they meet at the corner.
  items.push_back(screen::Shadow{2, l.box_right + 1, kBoxRows, 1, kShadowColour});
  items.push_back(screen::Shadow{kBoxRows + 1, l.box_left + 1, 1, box_cols, kShadowColour});
  if (look.search.label_col != 0) items.push_back(screen::Text{look.search.row, look.search.label_col, "Search:"});

  spec.page_size = l.page_size;
  spec.list_row = l.row;
  spec.bar_col = l.bar_col;
  spec.bar_width = l.bar_width;
  // The bar starts one column before the key: with bar_col 3 the text begins in column 4.
  spec.text_col = l.bar_col + 1;
  spec.list_attr = kBoxColour;
  spec.bar_attr = kBarColour;
  spec.description = TextSlot{look.description.row, look.description.col, kSlotWidth, look.description.attr,
                              f.description};
  spec.search_row = look.search.row;
  spec.search_col = look.search.col;
  spec.search_attr = look.search.attr;
  spec.hot_row = look.hot_row;
  spec.hot_col = w.cols;
  return spec;
}

}  // namespace kel::maintenance
