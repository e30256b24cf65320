/*
 * Lays out the viewer's screen once and then writes into fixed slots of its window. The bars on
 * rows 1 and 25 frame text rows 1 to 23, which lie on screen rows 2 to 24, hence the row + 1 in
 * the calls. Slot texts are padded to the full slot width, so a short text wipes out a longer one.
 * The search entry shares row 1 with the message slot, so the two must be drawn in the right
 * order.
 */
#include "reports/viewer_screen.h"

#include <string>

#include "services/screen/field_builders.h"
#include "services/screen/keyboard.h"
#include "services/screen/window.h"

namespace kel::reports::viewer {
namespace {

using screen::Attr;

constexpr Attr kTextColour = 0x17;  // grey on blue
constexpr Attr kBarColour = 0x70;   // black on grey
constexpr Attr kKeyColour = 0x7F;   // bright white on grey
constexpr int kMessageCol = 2, kMessageWidth = 78;
constexpr int kRowsCol = 7, kRowsWidth = 11;
constexpr int kColumnsCol = 28, kColumnsWidth = 7;
// Counts from 1 in the order of def.fields, where field 1 is the hot field; reordering the fields
// changes this number and the test in ask_search_text().
constexpr int kSearchField = 2;

screen::ScreenDef viewer_screen(Str<25>& search_text) {
  // The viewer covers the whole screen; it gives back what it covered, so that the
  // menu the report was started from is whole again when the viewer ends.
  screen::ScreenDef def{1, 1, screen::kRows, screen::kCols, kTextColour, true, {}, {}};
  def.items = {
      screen::Fill{1, 1, 1, screen::kCols, ' ', kBarColour},
      screen::Fill{25, 1, 1, screen::kCols, ' ', kBarColour},
      screen::Text{25, 2, "Rows", kBarColour},
      screen::Text{25, 20, "Columns", kBarColour},
      screen::Text{25, 47, "[", kKeyColour},
      screen::Text{25, 48, "\x1B\x12\x1A", kKeyColour},  // left, up-down and right arrows
      screen::Text{25, 51, "]", kKeyColour},
      screen::Text{25, 52, "-Move", kBarColour},
      screen::Text{25, 59, "[", kKeyColour},
      screen::Text{25, 60, "Esc", kKeyColour},
      screen::Text{25, 63, "]", kKeyColour},
      screen::Text{25, 64, "-Exit", kBarColour},
      screen::Text{25, 71, "[", kKeyColour},
      screen::Text{25, 72, "F1", kKeyColour},
      screen::Text{25, 74, "]", kKeyColour},
      screen::Text{25, 75, "-Help", kBarColour},
  };
  def.fields = {
      screen::hot_field(1, 1),  // where Esc from the search entry lands
      screen::entry_field(1, 14, screen::var(search_text), {.upper = true, .attr = kBarColour, .edit_attr = kBarColour}),
  };
  return def;
}

}  // namespace

// search_text_ is declared before screen_, so it is already built when the screen definition takes
// a reference to it.
ViewerScreen::ViewerScreen() : screen_(viewer_screen(search_text_)) {}

void ViewerScreen::show_message(std::string_view text) {
  screen_.window().show(1, kMessageCol, pad(text, kMessageWidth), kBarColour);
  shows_reading_ = false;
}

void ViewerScreen::show_reading() {
  if (shows_reading_) return;
  show_message("*** Reading Lines ***");
  // Set after show_message(), which resets the flag for whatever text it shows.
  shows_reading_ = true;
  screen::refresh();
}

void ViewerScreen::show_position(int64_t top, int64_t bottom, int left) {
  screen::Window& w = screen_.window();
  w.show(25, kRowsCol, pad(std::to_string(top) + "-" + std::to_string(bottom), kRowsWidth), kBarColour);
  // The widest range of a 255-column line, "176-255", just fills the 7 columns.
  w.show(25, kColumnsCol, pad(std::to_string(left) + "-" + std::to_string(left + kTextCols - 1), kColumnsWidth),
         kBarColour);
}

void ViewerScreen::show_line(int row, const LineText& text, int left) {
  // `left` counts from 1 and may be at most 256, as substr() throws beyond the end. From column
  // 200 there are 56 columns left, and pad() blanks the other 24.
  std::string_view columns = text.view().substr(size_t(left - 1));
  screen_.window().show(row + 1, 1, pad(columns, kTextCols), kTextColour);
}

void ViewerScreen::blank_lines(int from) {
  // From text row 20 this blanks 23 - 20 + 1 = 4 rows, screen rows 21 to 24.
  screen_.window().blank(from + 1, 1, kTextRows - from + 1, kTextCols, kTextColour);
}

void ViewerScreen::scroll(int n) { screen_.window().scroll(2, 1, kTextRows, kTextCols, n, kTextColour); }

void ViewerScreen::ask_search_text() {
  // Comes before the field is displayed: the padded message covers columns 2 to 79, the entry at
  // column 14 included. The empty message after accept() removes label and entry together.
  show_message("Search for:");
  screen::alert_clear();
  screen_.display(kSearchField);
  screen_.select(kSearchField);
  screen_.accept();
  show_message("");
  if (screen_.field() == 1) search_text_.clear();
}

}  // namespace kel::reports::viewer
