/*
 * Runs the screen from which a master file is maintained: a mode menu, then the file's table to
 * pick a record, then its form. One loop accepts a field, looks at the key and the field it ended
 * on, and chooses the next field. SELECT_MODE holds the menu choice, and ACTION_CODE carries it to
 * the form. Adding skips the table and repeats the form until Esc; the other record modes go back
 * to the table after each form.
 */
#include "maintenance/selection_screen.h"

#include <string>
#include <vector>

#include "data/globals.h"
#include "maintenance/calls.h"
#include "services/screen/field_builders.h"
#include "services/screen/grid.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::SELECT_MODE;

constexpr screen::Attr kWindowColour = 0x17;  // grey on blue
constexpr screen::Attr kTitleColour = 0x1E;   // yellow on blue
constexpr screen::Attr kStatusColour = 0x70;  // black on grey
constexpr screen::Attr kModeBarColour = 0x07;

constexpr int kStatusRow = 23;

// Fields, in ACCEPT order.
constexpr int kLeadField = 1;  // catches Esc backing up out of the mode menu
// These numbers are positions in def.fields, counted from 1, so a field added or moved there must
// be renumbered here.
constexpr int kModeField = 2;
constexpr int kPickField = 3;
constexpr int kFormField = 4;

struct Mode {
  int col;
  std::string_view text;
};
// Each entry starts where the one before ends: " Add " is 5 wide at column 10, so " Change "
// starts at 15 and, 8 wide, is followed by " Delete " at 23.
constexpr Mode kModes[] = {{10, " Add "},     {15, " Change "}, {23, " Delete "},
                           {31, " Inquire "}, {40, " List "},   {46, " eXit "}};

screen::ScreenDef selection_screen(const SelectionSpec& spec) {
  screen::ScreenDef def{3, 2, 23, 78, kWindowColour, true, {}, {}};
  def.items = {
      screen::Box{1, 1, 21, 78},
      screen::Text{1, 5, std::string(spec.title), kTitleColour},
      screen::Text{2, 64, "Mode:"},
      screen::Text{4, 5, std::string(spec.label)},
      screen::Fill{kStatusRow, 1, 1, 78, ' ', kStatusColour},
      screen::Text{kStatusRow, 2, "Select:", kStatusColour},
  };

  std::vector<screen::MenuEntry> modes;
  for (const Mode& m : kModes) modes.push_back({kStatusRow, m.col, std::string(m.text)});
  def.fields = {
      screen::hot_field(kStatusRow, 9),
      screen::menu_field(2, 69, 8, screen::var(SELECT_MODE), modes,
                         {.entry_attr = kStatusColour, .bar_attr = kModeBarColour, .choose_at_once = true}),
      screen::hot_field(5, spec.pick_col),
      screen::hot_field(5, spec.form_col),
  };
  return def;
}

// Used before each add, so that the new record doesn't start with the fields of the one last
// worked on.
void no_current_record_and_clear(records::IndexedFile& file) {
  file.get_by_number(0);  // record 0 never exists: no current record
  file.clear();
}

// Gives 0 for the modes that don't work on a picked record, which callers use as "no action to
// set".
int16_t mode_action(std::string_view mode) {
  if (mode == "Change") return 2;
  if (mode == "Delete") return 3;
  if (mode == "Inquire") return 5;
  return 0;
}

}  // namespace

void run_selection_screen(const SelectionSpec& spec) {
  records::IndexedFile& file = spec.file();
  screen::Screen screen(selection_screen(spec));
  screen::hide_cursor();
  screen.display();

  for (;;) {
    screen::alert_clear();
    screen::alert(key::CtrlEsc);
    screen::alert(key::ctrl('l'));
    // A hot field reached without a key hands on the last key seen: the Ctrl-Esc
    // that left a form must not leave this screen too (the add loop goes on).
    screen::set_keycode(0);
    screen.accept();

    // Taken before anything is called, since the table, form or listing reads keys of its own.
    const int code = screen::keycode();
    // The listing can be called from whichever field is active, and the loop then goes on without
    // choosing another.
    if (code == key::ctrl('l')) {
      call_from_field(screen, spec.listing);
      continue;
    }
    if (code == key::CtrlEsc) return;

    const std::string_view mode = SELECT_MODE.trimmed();
    switch (screen.field()) {
      // Esc here leaves the screen; other keys go on to the menu.
      case kLeadField:
        if (code == key::Esc) return;
        break;
      case kModeField:
        if (mode == "Add") {
          ACTION_CODE = 1;
          no_current_record_and_clear(file);
          screen.display();
          // Jumps over the pick field, as a new record has nothing to pick.
          screen.select(kFormField);
        } else if (mode == "List") {
          spec.listing();
          file.clear();
          screen.select(kModeField);
        } else if (mode == "eXit") {
          return;
        } else if (int16_t action = mode_action(mode)) {
          // No field is selected here, so entry runs on to the pick field, next in order.
          ACTION_CODE = action;
        }
        break;
      case kPickField:
        file.get(spec.key);  // opens the table at the record last worked on, if it exists
        // A result of 0 means a record was picked and is now in the buffer, ready for the form;
        // otherwise the user goes back to the menu.
        if (call_with_action(4, spec.table) != 0) {
          screen.select(kModeField);  // nothing picked
        } else {
          screen.display(kPickField);
        }
        break;
      case kFormField:
        spec.form();
        if (mode == "Add") {
          // The form returns with ACTION_CODE 0 when it did its job, so the code is set again
          // before the next one.
          ACTION_CODE = 1;
          // This is the key that ended the form, not the one read above. Esc ends the run of adds;
          // after another key a fresh blank record is offered.
          if (screen::keycode() == key::Esc) {
            screen.select(kModeField);
          } else {
            no_current_record_and_clear(file);
            screen.display();
            screen.select(kFormField);
          }
        } else if (int16_t action = mode_action(mode)) {
          ACTION_CODE = action;
          // The mode stays in force: after one record is changed, with ACTION_CODE back at 2, the
          // table opens again for the next.
          screen.select(kPickField);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace kel::maintenance
