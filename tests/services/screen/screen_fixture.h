// Screen tests run on a fresh headless terminal; helpers declare small screens.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "services/screen/fields.h"
#include "services/screen/grid.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"
#include "services/screen/terminal.h"
#include "support/recording_terminal.h"
#include "support/terminal_test.h"

namespace kel::screen::testing {

// What the user saw while a field was being edited.
using SnapshotTerminal = test_support::RecordingTerminal;

class ScreenTest : public test_support::TerminalTest<SnapshotTerminal> {
 protected:
  // Every cell of the screen, to compare before and after.
  static std::vector<Cell> cells() {
    std::vector<Cell> all;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) all.push_back(grid().at(r, c));
    return all;
  }
  // A screen full of different characters and colours, so that any cell put back
  // wrongly shows.
  static void paint_pattern() {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) grid().at(r, c) = {uint8_t('!' + (r * 7 + c) % 90), Attr((r * 13 + c) & 0xFF)};
  }
};

inline FieldDef hot() { return FieldDef{}; }
inline FieldDef pass_through() {
  FieldDef f;
  f.kind = FieldKind::PassThrough;
  f.invisible = true;
  return f;
}
inline FieldDef pause(std::string prompt = "Press a key") {
  FieldDef f;
  f.kind = FieldKind::Pause;
  f.row = 5;
  f.prompt = std::move(prompt);
  return f;
}
inline FieldDef entry(TextVar v, int row = 2, int col = 2) {
  FieldDef f;
  f.kind = FieldKind::Entry;
  f.row = row;
  f.col = col;
  f.picture = Picture::string(v.width);
  f.var = v;
  return f;
}
inline FieldDef point() {
  FieldDef f;
  f.kind = FieldKind::Point;
  return f;
}

// A window of 10 x 40 at row 5, column 10, grey on blue.
inline ScreenDef screen_of(std::vector<FieldDef> fields) {
  ScreenDef def{5, 10, 10, 40, 0x17, true, {}, std::move(fields)};
  return def;
}

}  // namespace kel::screen::testing
