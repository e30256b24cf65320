// STATUS_SCREEN: the one-line window of row 25 (80 columns, black on grey), and its
// STATUS_TEXT. Opening the data files, the upkeep of installations, the report
// progress line and the hand-over of a print job all speak through it. When it
// closes, row 25 shows again what stood there before it opened: the screen beneath
// (a selection screen's mode menu, the main menu's notice) draws that row once and
// does not paint it again.
#pragma once

#include <string_view>

namespace kel::dialogs {

void open_status_screen();
void close_status_screen();
bool status_screen_open();
// Sets STATUS_TEXT (cut or padded to 80) and shows it if the window is open.
void set_status_text(std::string_view text);
std::string_view status_text();

// The window closed and STATUS_TEXT blank (tests).
void reset_status_line();

}  // namespace kel::dialogs
