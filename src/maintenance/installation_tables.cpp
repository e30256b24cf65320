// The installation tables: the browse-table algorithm bound to the installations of
// one owner (a package or a system/user), each row joined with the other side's
// description from that side's own file.
//
// The owner comes from the form that pressed F2, never with ACTION_CODE 4, so the
// table opens on the first page of the owner's installations and Enter changes the
// highlighted one; nothing is picked. The window sits over that form and leaves it
// visible outside the box, the help rows and the shadow.
#include "maintenance/installation_tables.h"

#include <string>

#include "data/records.h"
#include "maintenance/browse_table.h"
#include "maintenance/installation_forms.h"
#include "maintenance/installation_sides.h"
#include "services/fixed_string.h"

namespace kel::maintenance {
namespace {

constexpr int kWindowRow = 7, kWindowRows = 16;
constexpr screen::Attr kBoxColour = 0x3F;  // white on cyan
constexpr screen::Attr kEdgeColour = 0x73;  // cyan on grey: the half blocks above and below the list
constexpr screen::Attr kListColour = 0x70;  // black on grey
constexpr screen::Attr kBarColour = 0x07;  // the reverse of the list
constexpr screen::Attr kLabelColour = 0x38;  // dark grey on cyan
constexpr screen::Attr kHelpColour = 0x1E;  // yellow on blue
constexpr screen::Attr kShadowColour = 0x07;
constexpr screen::Attr kRecolour = 0x17;  // grey on blue, over the form beneath

constexpr int kBoxRows = 13;
constexpr int kListRow = 3, kListRows = 8, kListCols = 41;
constexpr int kSearchRow = 12;
constexpr int kDescriptionWidth = 30;
constexpr uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC;

// What tells one installation table from the other (window columns).
struct InstallationTable {
  records::KeyId key;
  void (*take_owner)();  // the owner's id into its component of SBS
  std::string (*row_text)();
  void (*form)();
  int window_col, window_cols;
  bool recolour;  // the area under the window turns grey on blue, characters kept
  int box_left, box_right;
  int title_col;
  const char* title;
  int list_col;  // the bar's first column; the description follows it
  int search_label_col, search_text_col, hot_col;
  const char* locate_help;
  int arrows_col, keys_help_col;
  const char* keys_help;
  int actions_help_col;
};

TableSpec installation_table(const InstallationTable& t) {
  TableSpec spec{};
  spec.file = data::sbs_file;
  spec.buffer = reinterpret_cast<char*>(&data::SBS);
  spec.key = t.key;
  spec.page_size = kListRows;
  spec.screen = screen::ScreenDef{kWindowRow, t.window_col, kWindowRows, t.window_cols, kRecolour, true, {}, {}};
  spec.screen.cover = screen::Cover::Keep;
  auto& items = spec.screen.items;
  if (t.recolour) items.push_back(screen::Shadow{1, 1, kWindowRows, t.window_cols, kRecolour, true});
  const int box_cols = t.box_right - t.box_left + 1;
  items.push_back(screen::Box{1, t.box_left, kBoxRows, box_cols, kBoxColour, screen::BoxStyle::Single, true});
  items.push_back(screen::Text{1, t.title_col, t.title, kBoxColour});
  items.push_back(screen::Fill{kListRow - 1, t.list_col, 1, kListCols, kUpperHalf, kEdgeColour});
  items.push_back(screen::Fill{kListRow, t.list_col, kListRows, kListCols, ' ', kListColour});
  items.push_back(screen::Fill{kListRow + kListRows, t.list_col, 1, kListCols, kLowerHalf, kEdgeColour});
  items.push_back(screen::Text{kSearchRow, t.search_label_col, "Search:", kLabelColour});
  items.push_back(screen::Shadow{2, t.box_right + 1, kBoxRows - 1, 1, kShadowColour, true});
  items.push_back(screen::Shadow{kBoxRows + 1, t.box_left + 1, 1, box_cols, kShadowColour, true});
  items.push_back(screen::Text{15, 1, t.locate_help, kHelpColour});
  items.push_back(screen::Text{15, t.arrows_col, "\x19\x18", kHelpColour});
  items.push_back(screen::Text{15, t.keys_help_col, t.keys_help, kHelpColour});
  items.push_back(screen::Text{16, t.actions_help_col, "Press <Enter> to Change, <Insert> to Add, or <Delete> to Delete",
                               kHelpColour});
  spec.hot_row = kSearchRow;
  spec.hot_col = t.hot_col;
  spec.list_row = kListRow;
  spec.bar_col = t.list_col;
  spec.bar_width = kListCols;
  spec.text_col = t.list_col + 1;
  spec.list_attr = kListColour;
  spec.bar_attr = kBarColour;
  spec.row_text = t.row_text;
  spec.search_row = kSearchRow;
  spec.search_col = t.search_text_col;
  spec.search_attr = kBoxColour;
  spec.form = t.form;
  spec.range = true;
  spec.on_open = t.take_owner;
  return spec;
}

// A row: the other side's description, 30 columns, a blank, then its id.
std::string joined_row(const std::string& description, const std::string& id) {
  count_joined_read();
  return pad(description, kDescriptionWidth + 1) + id;
}

constexpr InstallationTable kSoftwareInstalledOn{
    .key = data::SBS_KEY::BY_SOFTWARE,
    .take_owner = [] { data::SBS.SOFTWARE = data::REG.NICKNAME; },
    .row_text = [] { return joined_row(read_system_description(), data::SBS.SYSTEMID.str()); },
    .form = SWSBSE2,
    .window_col = 5,
    .window_cols = 72,
    .recolour = false,
    .box_left = 14,
    .box_right = 58,
    .title_col = 16,
    .title = " Software Installed On ",
    .list_col = 16,
    .search_label_col = 40,
    .search_text_col = 48,
    .hot_col = 56,
    .locate_help = "Enter the Nickname of the System/User to Locate, or use ",
    .arrows_col = 57,
    .keys_help_col = 59,
    .keys_help = " Keys to Point",
    .actions_help_col = 6,
};

constexpr InstallationTable kInstalledSoftware{
    .key = data::SBS_KEY::BY_SYSTEMID,
    .take_owner = [] { data::SBS.SYSTEMID = data::USE.SYSTEMID; },
    .row_text = [] { return joined_row(read_software_product(), data::SBS.SOFTWARE.str()); },
    .form = SWSBSE1,
    .window_col = 7,
    .window_cols = 69,
    .recolour = true,
    .box_left = 12,
    .box_right = 56,
    .title_col = 15,
    .title = "Installed Software",
    .list_col = 14,
    .search_label_col = 38,
    .search_text_col = 46,
    .hot_col = 54,
    .locate_help = "Enter the Nickname of the Software to Locate, or use",
    .arrows_col = 54,
    .keys_help_col = 57,
    .keys_help = "Keys to Point",
    .actions_help_col = 4,
};

}  // namespace

void SWSBST2() {
  static const TableSpec spec = installation_table(kSoftwareInstalledOn);
  run_browse_table(spec);
}

void SWSBST1() {
  static const TableSpec spec = installation_table(kInstalledSoftware);
  run_browse_table(spec);
}

}  // namespace kel::maintenance
