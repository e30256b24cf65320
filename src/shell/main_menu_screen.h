// The screen of the main menu, as data: the title row, the shaded background, the
// three framed panels with their drop shadows, the notice line and the three fields
// (two invisible hot fields in front of the menu, then the menu over the entries).
#pragma once

#include <span>
#include <string_view>

#include "services/fixed_string.h"
#include "services/screen/fields.h"

namespace kel::shell {

enum class Panel { MaintainDataBase, ListDataBase, SpecialReports };

struct MainMenuEntry {
  Panel panel;
  int row;  // screen row
  std::string_view text;
};

// Fields of the screen, in ACCEPT order.
constexpr int kExitField = 1;      // catches Esc coming back from the pass field
constexpr int kPassField = 2;      // passes on to the menu, or Esc back to the exit field
constexpr int kMenuField = 3;

// The full-screen definition. `entries` become the menu entries in CHOICE order,
// each centred in the width of its panel; `menu_variable` is the menu's variable.
screen::ScreenDef main_menu_screen(std::span<const MainMenuEntry> entries,
                                   Str<32>& menu_variable);

// Repaints the notice line of row 25 in the open main menu window: the status line
// used while the files open saves nothing under it.
void show_notice_line(screen::Window& window);

}  // namespace kel::shell
