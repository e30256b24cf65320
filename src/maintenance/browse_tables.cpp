// The four browse tables: a column of keys in a box at the right of the window, the
// highlighted record's description top left, and the search text after "Search:".
//
// SWREGT and SWUSET have no form yet: their add, change and delete keys then change
// nothing (the engine calls no form, the next pass reloads the highlighted record),
// and records of those files are added, changed and deleted through the selection
// screen's modes. Their form slot is where SWREGE and SWUSEE go once those forms
// exist, so that Ins, Ctrl-Enter and Del work there as in the other two tables.
#include <string>

#include "data/records.h"
#include "maintenance/browse_table.h"
#include "maintenance/browse_tables.h"
#include "maintenance/forms.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kWindowColour = 0x17;  // grey on blue, as the selection screen
constexpr screen::Attr kBoxColour = 0x70;     // black on grey
constexpr screen::Attr kBarColour = 0x07;     // the reverse of the box
constexpr screen::Attr kShadowColour = 0x08;

constexpr int kWindowRow = 6, kWindowRows = 17;
constexpr int kListRow = 2, kListRows = 13;
constexpr int kBoxRows = 15;
constexpr int kSearchRow = 17;

// What tells one browse table from another (window columns).
struct BrowseInstance {
  records::IndexedFile& (*file)();
  char* buffer;
  records::KeyId key;
  int window_col, window_cols;
  int box_left, box_right;
  int bar_col, bar_width;
  std::string (*key_shown)();
  std::string (*description)();
  int search_label_col, search_text_col;
  void (*form)();
};

TableSpec browse_table(const BrowseInstance& b) {
  TableSpec spec{};
  spec.file = b.file;
  spec.buffer = b.buffer;
  spec.key = b.key;
  spec.page_size = kListRows;
  spec.screen = screen::ScreenDef{kWindowRow, b.window_col, kWindowRows, b.window_cols, kWindowColour, true, {}, {}};
  const int box_cols = b.box_right - b.box_left + 1;
  spec.screen.items = {
      screen::Box{1, b.box_left, kBoxRows, box_cols, kBoxColour, screen::BoxStyle::Single, true},
      screen::Shadow{2, b.box_right + 1, kBoxRows, 1, kShadowColour},
      screen::Shadow{kBoxRows + 1, b.box_left + 1, 1, box_cols, kShadowColour},
      screen::Text{kSearchRow, b.search_label_col, "Search:"},
  };
  spec.hot_row = kSearchRow;
  spec.hot_col = b.window_cols;
  spec.list_row = kListRow;
  spec.bar_col = b.bar_col;
  spec.bar_width = b.bar_width;
  spec.text_col = b.bar_col + 1;
  spec.list_attr = kBoxColour;
  spec.bar_attr = kBarColour;
  spec.row_text = b.key_shown;
  spec.description = TextSlot{1, 1, 30, screen::kBase, b.description};
  spec.search_row = kSearchRow;
  spec.search_col = b.search_text_col;
  spec.form = b.form;
  return spec;
}

char* image(void* record) { return static_cast<char*>(record); }

}  // namespace

void SWCATT() {
  static const TableSpec spec = browse_table({
      data::cat_file, image(&data::CAT), data::CAT_KEY::BY_CATEGORY, 17, 61, 53, 60, 55, 4,
      [] { return data::CAT.CATEGORY.str(); }, [] { return data::CAT.DESCRIPTION.str(); }, 52, 60, SWCATE});
  run_browse_table(spec);
}

void SWPUBT() {
  static const TableSpec spec = browse_table({
      data::pub_file, image(&data::PUB), data::PUB_KEY::BY_NICKNAME, 17, 61, 47, 60, 49, 10,
      [] { return data::PUB.NICKNAME.str(); }, [] { return data::PUB.FULLNAME.str(); }, 46, 54, SWPUBE});
  run_browse_table(spec);
}

void SWREGT() {
  static const TableSpec spec = browse_table({
      data::reg_file, image(&data::REG), data::REG_KEY::BY_NICKNAME, 17, 61, 47, 60, 49, 10,
      [] { return data::REG.NICKNAME.str(); }, [] { return data::REG.PRODUCT.str(); }, 46, 54, nullptr});
  run_browse_table(spec);
}

void SWUSET() {
  static const TableSpec spec = browse_table({
      data::use_file, image(&data::USE), data::USE_KEY::BY_SYSTEMID, 19, 59, 45, 58, 47, 10,
      [] { return data::USE.SYSTEMID.str(); }, [] { return data::USE.DESCRIPTION.str(); }, 44, 52, nullptr});
  run_browse_table(spec);
}

}  // namespace kel::maintenance
