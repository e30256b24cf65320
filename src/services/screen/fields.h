// Screens declared as data, and ACCEPT over them.
//
// A screen is a window, its items (texts, boxes, lines, shadows) and its fields,
// numbered from 1 in ACCEPT order. ACCEPT edits from the selected field and returns
// as soon as one field completes, with FIELD the field that completed, KEYCODE the
// key that completed it (0 if none), SELECTED the field ACCEPT goes on with, and
// CHOICE for menu fields.
//
// Field kinds
//   Hot          completes as soon as ACCEPT reaches it going forwards, or backwards
//                with Esc, with the key that led there in this ACCEPT. Reached with
//                no key in this ACCEPT, it completes with the key this screen's last
//                ACCEPT ended with, if KEYCODE still holds it, else 0 (a screen just
//                opened; KEYCODE set since by another screen, ASK or set_keycode):
//                so a hot field the program selects after an Esc still sees the Esc.
//                Reached backwards with Up it is passed over, unless it is field 1.
//   PassThrough  like Hot, but also completes when reached backwards with Up.
//   Entry        a value edited with a picture. Enter, Tab and Down complete it
//                forwards once the text fits the picture and a number its range
//                (else a beep and the field stays); a required field is not left
//                forwards while blank; Esc, Up and Shift-Tab back up to the previous
//                field (from field 1, the field completes with that key). Editing
//                keys: printable characters type at the cursor (insert mode; Ins
//                toggles overwrite), Left, Right, Home, End, Backspace, Del.
//                Upper-case fields turn a-z to A-Z.
//   Pause        shows its prompt and waits for one key: Esc or Up back up, any
//                other key completes it with that key.
//   Menu         a bar over entries: Left/Up and Right/Down move it (wrapping), Home
//                and End go to the ends, a selection letter (the first upper-case
//                letter of an entry, typed in either case) moves to the next entry
//                that has it; Enter or Tab chooses (the entry's text, blanks at both
//                ends removed, goes into the variable; CHOICE is its number);
//                choose_at_once makes the letter choose and complete too. Entering
//                the field puts the bar on the entry whose text (cut to the width of
//                the variable) equals the variable, else on entry 1. The cursor is
//                hidden while it has the keys, however it was reached.
//   Point        a list's bar: completes on every key but Esc (which backs up),
//                keeping the field selected; completes at once (key 0) when the
//                list is empty.
// A key given to alert() ends ACCEPT at once in any field, with FIELD the current
// field, SELECTED unchanged, the screen value kept (not stored: see update()), and
// CHOICE 0.
//
// After a field completes forwards SELECTED is the next field (after the last, the
// first); after a backwards Hot/PassThrough completion, the field after it as well.
//
// SELECT() (select_complete) starts completion: each later ACCEPT completes its
// field as if Enter were pressed, KEYCODE 0, without waiting for a key (a pause
// counts as accepted, a menu chooses its bar's entry), until a required entry field
// is blank (ACCEPT then edits it normally), the program selects the field that has
// just completed (or one before it: the program sends the user back), or the last
// field of the screen has completed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/fixed_string.h"
#include "services/screen/window.h"

namespace kel::screen {

// Items: drawn when the screen opens, in the order given.
struct Text {
  int row, col;
  std::string text;  // CP437 bytes
  int attr = kBase;
};
struct Box {
  int row, col, rows, cols;
  int attr = kBase;
  BoxStyle style = BoxStyle::Single;
  bool fill = false;  // blank the inside in attr too
};
struct Fill {
  int row, col, rows, cols;
  uint8_t ch = ' ';
  int attr = kBase;
};
struct Line {  // horizontal line; tees = a divider joining a single frame
  int row, col, len;
  int attr = kBase;
  bool tees = false;
};
struct Shadow {  // colours changed; characters kept from under the window, or blank
  int row, col, rows, cols;
  Attr attr = 0x07;
  bool keep_chars = false;
};
using Item = std::variant<Text, Box, Fill, Line, Shadow>;

struct Picture {
  enum Kind { None, String, Number, Date } kind = None;
  int width = 0;        // characters shown
  int decimals = 0;     // Number: decimals shown (the value is a whole number)
  bool comma = false;   // Number: thousands comma
  bool blank_zero = false;

  static Picture string(int width) { return {String, width}; }
  static Picture number(int width, int decimals = 0, bool comma = false, bool blank_zero = true) {
    return {Number, width, decimals, comma, blank_zero};
  }
  static Picture date() { return {Date, 8, 0, false, true}; }  // mm/dd/yy
};

struct NumberRange {
  int64_t low, high;
};

// Formats a whole number with a Number picture, right-aligned in its width
// ("1,234.00" for 1234 with 2 decimals and a comma); blank when 0 and blank_zero.
std::string format_number(int64_t value, const Picture& picture);

// The variable a field edits.
struct TextVar {  // fixed-width, blank-padded bytes (a record field or a local)
  char* data;
  int width;
};
struct NumberVar {  // a whole number (a SHORT or LONG field, a date's day number)
  std::function<int64_t()> get;
  std::function<void(int64_t)> set;
};
using Var = std::variant<std::monostate, TextVar, NumberVar>;

template <size_t N>
TextVar var(Str<N>& s) {
  return {s.data, int(N)};
}
NumberVar var(Short& n);
NumberVar var(Long& n);

enum class FieldKind { Hot, PassThrough, Entry, Pause, Menu, Point };

struct MenuEntry {
  int row, col;       // window position of the entry
  std::string text;   // shown as it is; selection letter = first upper-case letter
};

struct FieldDef {
  FieldKind kind = FieldKind::Hot;
  int row = 1, col = 1;  // window position
  Picture picture;
  Var var;
  int attr = kBase;        // colour of the value when not being edited
  int edit_attr = 0x70;    // colour while being edited
  bool invisible = false;  // draws nothing (its value is still kept)
  bool required = false;
  bool upper = false;
  // Number: the values the field takes; another is refused as a text that does not
  // fit its picture is.
  std::optional<NumberRange> range = std::nullopt;
  // Pause
  std::string prompt;
  int prompt_attr = kBase;
  // Menu
  std::vector<MenuEntry> entries;
  int entry_attr = kBase;  // entries off the bar
  int bar_attr = 0x70;     // the entry under the bar
  bool choose_at_once = false;
  // Point: whether the list is empty
  std::function<bool()> empty;
};

struct ScreenDef {
  int row, col, rows, cols;  // window on the screen
  Attr base;
  bool saving = true;
  std::vector<Item> items;
  std::vector<FieldDef> fields;
  Cover cover = Cover::Blank;
};

// OPEN SCREEN: the window opens, the items are drawn and all fields displayed, with
// field 1 selected. CLOSE SCREEN when destroyed.
class Screen {
 public:
  explicit Screen(ScreenDef def);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Window& window();

  void accept();            // ACCEPT
  int field() const;        // FIELD
  int selected() const;     // SELECTED
  int choice() const;       // CHOICE

  void select(int n);               // SELECT(n)
  void select_relative(int delta);  // SELECT(?+delta)
  void select_complete();           // SELECT()
  bool completing() const;

  void display(int n = 0);  // DISPLAY: variables to the screen (0: all fields)
  void update(int n = 0);   // UPDATE: screen values to the variables (0: all)
  void erase(int n = 0);    // ERASE: blank screen values and variables (0: all)

  // The declaration of field n, to change what it shows at run time (menu entry
  // texts); display(n) afterwards.
  FieldDef& def(int n);
  int row(int n) const;  // ROW: screen row of field n
  int col(int n) const;  // COL: screen column of field n

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kel::screen
