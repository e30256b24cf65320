// The viewer's full screen (grey on blue, not saved): the row-1 bar with the
// message slot and the search entry, 23 text rows, the row-25 bar with the rows
// and columns slots and the key hints.
#pragma once

#include <cstdint>
#include <string_view>

#include "reports/viewer_line_reader.h"
#include "services/fixed_string.h"
#include "services/screen/fields.h"

namespace kel::reports::viewer {

constexpr int kTextRows = 23;
constexpr int kTextCols = 80;

class ViewerScreen {
 public:
  ViewerScreen();  // OPEN SCREEN

  // The row-1 message slot.
  void show_message(std::string_view text);
  // "*** Reading Lines ***" in the message slot, unless it shows already (it is
  // asked for once per line read from the disk).
  void show_reading();
  // The rows and columns slots of row 25.
  void show_position(int64_t top, int64_t bottom, int left);
  // Text row `row` (1 to 23): 80 columns of the line from column `left`.
  void show_line(int row, const LineText& text, int left);
  // Text rows `from` to 23 blanked.
  void blank_lines(int from);
  // The text rows moved up (n > 0) or down (n < 0) by n rows.
  void scroll(int n);

  // Ask for the search text: the field editor on the search entry, which shows the
  // previous text; the text is cleared when the user backs out with Esc.
  void ask_search_text();
  const Str<25>& search_text() const { return search_text_; }

 private:
  Str<25> search_text_;
  screen::Screen screen_;
  bool shows_reading_ = false;
};

}  // namespace kel::reports::viewer
