#include "shell/main_menu_screen.h"

#include <string>
#include <vector>

#include "services/screen/field_builders.h"

namespace kel::shell {
namespace {

using screen::Attr;

constexpr Attr kScreenColour = 0x70;   // black on grey
constexpr Attr kTitleColour = 0x7F;    // white on grey
constexpr Attr kPanelColour = 0x17;    // grey on blue
constexpr Attr kHeadingColour = 0x1E;  // yellow on blue
constexpr Attr kShadowColour = 0x07;   // grey on black
constexpr Attr kBarColour = 0x70;
constexpr uint8_t kLightShade = 0xB0;

constexpr std::string_view kProgramName = " KELVANOR ";
constexpr std::string_view kProgramTitle = "- Software Tracking System";
constexpr std::string_view kRelease = "Release 1.0";
constexpr int kReleaseEndCol = 79;

constexpr int kNoticeRow = 25;
constexpr int kNoticeCol = 9;
constexpr std::string_view kNotice =
    "Choose with the arrows or first letter, Enter to run, Esc to quit";
static_assert(kNotice.size() == 65);

// The invisible fields all sit at the one spot of row 25 the notice leaves free.
constexpr int kFieldRow = 25;
constexpr int kFieldCol = 74;

// A frame with the heading in its first inner row, a divider under it and the
// entries from the row after; the entries are as wide as the inside of the frame.
struct PanelSpec {
  std::string_view heading;
  int top, left, rows, cols;
};

// In the order of Panel.
constexpr PanelSpec kPanels[] = {
    {"Maintain Data Base", 4, 7, 8, 20},
    {"List Data Base", 14, 7, 8, 20},
    {"Special Reports", 6, 29, 14, 46},
};

const PanelSpec& panel_spec(Panel panel) { return kPanels[int(panel)]; }

int inner_col(const PanelSpec& p) { return p.left + 1; }
int inner_width(const PanelSpec& p) { return p.cols - 2; }

// Column where `text` starts when centred in the inside of the panel, the odd
// blank to the left as CENTER places it.
int centred_col(const PanelSpec& p, std::string_view text) {
  return inner_col(p) + (inner_width(p) - int(text.size()) + 1) / 2;
}

void add_panel(std::vector<screen::Item>& items, const PanelSpec& p) {
  items.push_back(screen::Box{p.top, p.left, p.rows, p.cols, kPanelColour,
                              screen::BoxStyle::Single, true});
  items.push_back(screen::Text{p.top + 1, centred_col(p, p.heading), std::string(p.heading),
                               kHeadingColour});
  items.push_back(screen::Line{p.top + 2, p.left, p.cols, kPanelColour, true});
  // One column right of the frame from its second row, one row below it from its
  // second column: the frame seems to float above the background.
  items.push_back(screen::Shadow{p.top + 1, p.left + p.cols, p.rows - 1, 1, kShadowColour, false});
  items.push_back(screen::Shadow{p.top + p.rows, p.left + 1, 1, p.cols, kShadowColour, false});
}

std::string title_row() {
  std::string row(kProgramTitle);
  const size_t title_col = kProgramName.size() + 1;
  const size_t release_col = kReleaseEndCol - kRelease.size() + 1;
  row.append(release_col - title_col - row.size(), ' ');
  row.append(kRelease);
  return row;
}

}  // namespace

screen::ScreenDef main_menu_screen(std::span<const MainMenuEntry> entries,
                                   Str<32>& menu_variable) {
  screen::ScreenDef def{1, 1, screen::kRows, screen::kCols, kScreenColour, true, {}, {}};
  def.items.push_back(screen::Text{1, 1, std::string(kProgramName), kTitleColour});
  def.items.push_back(screen::Text{1, int(kProgramName.size()) + 1, title_row(), kScreenColour});
  def.items.push_back(
      screen::Fill{2, 1, screen::kRows - 2, screen::kCols, kLightShade, kScreenColour});
  for (const PanelSpec& p : kPanels) add_panel(def.items, p);
  def.items.push_back(screen::Text{kNoticeRow, kNoticeCol, std::string(kNotice), kScreenColour});

  std::vector<screen::MenuEntry> items;
  for (const MainMenuEntry& e : entries) {
    const PanelSpec& p = panel_spec(e.panel);
    items.push_back({e.row, inner_col(p), center(e.text, inner_width(p))});
  }
  def.fields = {
      screen::hot_field(kFieldRow, kFieldCol),
      screen::hot_field(kFieldRow, kFieldCol),
      screen::menu_field(kFieldRow, kFieldCol, screen::var(menu_variable).width, screen::var(menu_variable), std::move(items),
                         {.entry_attr = kPanelColour, .bar_attr = kBarColour, .invisible = true}),
  };
  return def;
}

void show_notice_line(screen::Window& window) {
  window.blank(kNoticeRow, 1, 1, screen::kCols, kScreenColour);
  window.show(kNoticeRow, kNoticeCol, kNotice, kScreenColour);
}

}  // namespace kel::shell
