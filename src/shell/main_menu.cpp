#include "shell/main_menu.h"

#include <iterator>
#include <vector>

#include "data/globals.h"
#include "maintenance/selection_screens.h"
#include "reports/catalogue.h"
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

// The maintenance choices come first in CHOICE order, then the reports of the
// catalogue.
const MenuChoice kMaintenance[] = {
    {{Panel::MaintainDataBase, 7, "Software"}, maintenance::SWREG0},
    {{Panel::MaintainDataBase, 8, "Publishers"}, maintenance::SWPUB0},
    {{Panel::MaintainDataBase, 9, "System/Users"}, maintenance::SWUSE0},
    {{Panel::MaintainDataBase, 10, "Categories"}, maintenance::SWCAT0},
};

struct Place {
  Panel panel;
  int row;
};

// Where each report of the catalogue stands, in its order.
constexpr Place kReportPlaces[] = {
    {Panel::ListDataBase, 17},   {Panel::ListDataBase, 18},   {Panel::ListDataBase, 19},
    {Panel::ListDataBase, 20},   {Panel::SpecialReports, 9},  {Panel::SpecialReports, 10},
    {Panel::SpecialReports, 12}, {Panel::SpecialReports, 13}, {Panel::SpecialReports, 14},
    {Panel::SpecialReports, 16}, {Panel::SpecialReports, 18},
};
static_assert(std::size(kReportPlaces) == reports::kReportCount);

// In CHOICE order.
std::vector<MenuChoice> menu_choices() {
  std::vector<MenuChoice> choices(std::begin(kMaintenance), std::end(kMaintenance));
  const auto reports = reports::report_catalogue();
  for (size_t i = 0; i < reports.size(); ++i) {
    const Place& place = kReportPlaces[i];
    choices.push_back({{place.panel, place.row, reports[i].menu_text}, reports[i].procedure});
  }
  return choices;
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
  const std::vector<MenuChoice> choices = menu_choices();
  std::vector<MainMenuEntry> entries;
  for (const MenuChoice& c : choices) entries.push_back(c.entry);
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
        if (menu.choice() >= 1 && menu.choice() <= int(choices.size())) {
          choices[size_t(menu.choice() - 1)].procedure();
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
