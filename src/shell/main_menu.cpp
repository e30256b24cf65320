#include "shell/main_menu.h"

#include <iterator>
#include <vector>

#include "data/globals.h"
#include "maintenance/selection_screens.h"
#include "reports/reports.h"
#include "services/screen/form_cycle.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"
#include "shell/main_menu_screen.h"
#include "shell/open_files.h"
#include "dialogs/prompts.h"

namespace kel::shell {
namespace {

struct MenuChoice {
  MainMenuEntry entry;
  void (*procedure)();
};

// In CHOICE order.
const MenuChoice kChoices[] = {
    {{Panel::MaintainDataBase, 7, "Software"}, maintenance::SWREG0},
    {{Panel::MaintainDataBase, 8, "Publishers"}, maintenance::SWPUB0},
    {{Panel::MaintainDataBase, 9, "System/Users"}, maintenance::SWUSE0},
    {{Panel::MaintainDataBase, 10, "Categories"}, maintenance::SWCAT0},
    {{Panel::ListDataBase, 17, "Software"}, reports::SWREGL},
    {{Panel::ListDataBase, 18, "Publishers"}, reports::SWPUBL},
    {{Panel::ListDataBase, 19, "System/Users"}, reports::SWUSEL},
    {{Panel::ListDataBase, 20, "Categories"}, reports::SWCATL},
    {{Panel::SpecialReports, 9, "Software Support Listing by Software"}, reports::SWSUPLS},
    {{Panel::SpecialReports, 10, "Software Support Listing by System/Users"}, reports::SWSUPLU},
    {{Panel::SpecialReports, 12, "Software by Publishers"}, reports::SWREGRP},
    {{Panel::SpecialReports, 13, "Software by System/Users"}, reports::SWUSERU},
    {{Panel::SpecialReports, 14, "Software by Categories"}, reports::SWREGRC},
    {{Panel::SpecialReports, 16, "System/Users by Software"}, reports::SWUSERS},
    {{Panel::SpecialReports, 18, "Software Valuation Listing"}, reports::SWREGRV},
};
constexpr int kChoiceCount = int(std::size(kChoices));

std::vector<MainMenuEntry> menu_entries() {
  std::vector<MainMenuEntry> entries;
  for (const MenuChoice& c : kChoices) entries.push_back(c.entry);
  return entries;
}

}  // namespace

void CLRKCD() { screen::set_keycode(0); }

void KELVANOR() {
  MAINMENU();
  // SETCOLOR(7, 0) and BLANK of the whole screen: a window that saves nothing and
  // leaves its blank cells behind when it closes.
  screen::Window dos_screen(1, 1, screen::kRows, screen::kCols, 0x07, false);
}

void MAINMENU() {
  Str<32> menu_variable;
  const std::vector<MainMenuEntry> entries = menu_entries();
  screen::Screen menu(main_menu_screen(entries, menu_variable));
  G_OPENFILES();
  show_notice_line(menu.window());
  screen::hide_cursor();
  menu_variable.clear();

  for (;;) {
    data::SELECT_MODE.clear();
    const screen::Cycle cycle = screen::accept_cycle(menu);
    if (cycle == screen::Cycle::CtrlEsc) {
      if (dialogs::EXITYN()) return;
      CLRKCD();
    }
    if (cycle == screen::Cycle::Completing) continue;
    switch (menu.field()) {
      case kExitField:
        if (screen::keycode() == key::Esc) {
          if (dialogs::EXITYN()) return;
          CLRKCD();
        }
        break;
      case kPassField:
        if (screen::keycode() == key::Esc) {
          menu.select(kExitField);
        } else {
          menu.select(kMenuField);
        }
        break;
      case kMenuField:
        if (menu.choice() >= 1 && menu.choice() <= kChoiceCount) {
          kChoices[menu.choice() - 1].procedure();
          // The Esc or Ctrl-Esc that left the procedure would otherwise reach the
          // hot fields in front of the menu and ask "Exit Program?" at once.
          CLRKCD();
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace kel::shell
