/*
 * Draws the viewer's list of keys as a pop-up and waits for one key. The rows come from a table
 * that help_screen() turns into coloured texts at fixed columns inside a pop-up frame; show_help()
 * then adds the dividing line. The window lasts as long as the Screen object in show_help().
 */
#include "reports/viewer_help.h"

#include <string>

#include "reports/popup.h"
#include "services/screen/fields.h"
#include "services/screen/keyboard.h"

namespace kel::reports::viewer {
namespace {

using screen::Attr;

constexpr Attr kBoxColour = 0x2F;   // bright white on green
constexpr Attr kKeyColour = 0x2E;   // yellow on green
constexpr Attr kTextColour = 0x21;  // blue on green
// The box, and the shadow one row below and one column right of it.
constexpr int kBoxRows = 20, kBoxCols = 48;
constexpr int kTop = 3, kLeft = 17;

// The longest key name, "Right", ends in column 9 and the arrow with its parentheses fills 11 to
// 13, so the dividing line in 15 and the text from 17 stay clear of them.
constexpr int kCtrlCol = 4, kKeyCol = 5, kArrowCol = 12, kTextCol = 17;
constexpr int kLineCol = 15, kLineFirstRow = 3, kLineLastRow = 17;

struct HelpRow {
  int row;
  bool ctrl;  // "^" before the key name
  const char* key;
  char arrow;  // CP437 arrow shown in parentheses, 0 for none
  const char* text;
};

constexpr HelpRow kRows[] = {
    {3, false, "Up", '\x18', "Move up one Line"},
    {4, false, "Down", '\x19', "Move down one line"},
    {5, false, "Right", '\x1A', "Move 10 spaces to the right"},
    {6, false, "Left", '\x1B', "Move 10 spaces to the left"},
    {7, false, "PgUp", 0, "Move up one screen"},
    {8, false, "PgDn", 0, "Move down one screen"},
    {9, false, "Home", 0, "Move to left side of report"},
    {10, false, "End", 0, "Move to right side of report"},
    {11, true, "PgUp", 0, "Move to top of report"},
    {12, true, "PgDn", 0, "Move to bottom of report"},
    {14, true, "S", 0, "Search"},
    {15, true, "N", 0, "Next occurance (Search again)"},
    {17, false, "Esc", 0, "Exit"},
};

// The last row: "^ means press with [Ctrl] key", centred in the window.
constexpr int kNoteRow = 19;
constexpr std::string_view kNoteBefore = "^ means press with [", kNoteKey = "Ctrl", kNoteAfter = "] key";

screen::ScreenDef help_screen() {
  screen::ScreenDef def{kTop, kLeft, kBoxRows + 1, kBoxCols + 1, kBoxColour, true, {}, {}};
  // Assigns the whole list, so it has to come before the texts are appended.
  def.items = popup_frame(kBoxRows, kBoxCols, kBoxColour);
  def.items.push_back(screen::Text{1, int(kBoxCols - 4) / 2 + 1, "Help", kBoxColour});
  for (const HelpRow& r : kRows) {
    if (r.ctrl) def.items.push_back(screen::Text{r.row, kCtrlCol, "^", kKeyColour});
    def.items.push_back(screen::Text{r.row, kKeyCol, r.key, kKeyColour});
    if (r.arrow) def.items.push_back(screen::Text{r.row, kArrowCol - 1, std::string{'(', r.arrow, ')'}, kKeyColour});
    def.items.push_back(screen::Text{r.row, kTextCol, r.text, kTextColour});
  }
  const size_t note = kNoteBefore.size() + kNoteKey.size() + kNoteAfter.size();
  // The note is 20 + 4 + 5 = 29 characters long, so it starts in column (48 - 29 + 1) / 2 + 1 =
  // 11, and "Ctrl" follows in 31 with the colour of a key.
  const int note_col = int(kBoxCols - note + 1) / 2 + 1;
  def.items.push_back(screen::Text{kNoteRow, note_col, std::string(kNoteBefore), kTextColour});
  def.items.push_back(screen::Text{kNoteRow, note_col + int(kNoteBefore.size()), std::string(kNoteKey), kKeyColour});
  def.items.push_back(screen::Text{kNoteRow, note_col + int(kNoteBefore.size() + kNoteKey.size()),
                                   std::string(kNoteAfter), kTextColour});
  return def;
}

}  // namespace

void show_help() {
  screen::Screen help(help_screen());
  screen::Window& w = help.window();
  w.vline(kLineFirstRow, kLineCol, kLineLastRow - kLineFirstRow + 1, kBoxColour);
  // The window is one row and one column larger than the box to hold the shadow, so its top right
  // and bottom left cells belong to neither box nor shadow.
  uncover_corners(w, kBoxRows, kBoxCols);
  // The key is dropped here, so Esc closes the help but not the viewer.
  screen::ask();
}

}  // namespace kel::reports::viewer
