// STATUS_SCREEN: the one-line window of row 25 (80 columns, black on grey), which
// saves nothing under it, and its STATUS_TEXT. Opening the data files, the upkeep of
// installations and the report progress line all speak through it.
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
