// The painter's bytes for a terminal described by hand (xterm's strings).
#include "services/screen/screen_painter.h"

#include <gtest/gtest.h>

#include <string>

namespace kel::screen {
namespace {

Terminfo xterm() {
  Terminfo t;
  t.clear_all = "\033[H\033[2J";
  t.cup = "\033[%i%p1%d;%p2%dH";
  t.sgr0 = "\033[m";
  t.bold = "\033[1m";
  t.blink = "\033[5m";
  t.rev = "\033[7m";
  t.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  t.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  t.civis = "\033[?25l";
  t.cnorm = "\033[?25h";
  t.colours = 256;
  return t;
}

TEST(ScreenPainterTest, ColourModeFollowsColortermThenTerminfo) {
  struct Case {
    const char* colorterm;
    int colours;
    ColourMode mode;
  };
  const Case kCases[] = {
      {"truecolor", 256, ColourMode::Direct}, {"24bit", 8, ColourMode::Direct},
      {nullptr, 256, ColourMode::Sixteen},    {"", 16, ColourMode::Sixteen},
      {"yes", 8, ColourMode::Eight},          {nullptr, 0, ColourMode::Mono},
  };
  for (const Case& c : kCases) EXPECT_EQ(colour_mode(c.colorterm, c.colours), c.mode) << c.colours;
}

TEST(ScreenPainterTest, AttributesInEachColourMode) {
  struct Case {
    Attr attr;
    ColourMode mode;
    const char* bytes;
  };
  const Case kCases[] = {
      // The PC colours' own values, whatever the terminal's palette.
      {0x7F, ColourMode::Direct, "\033[0;38;2;255;255;255;48;2;170;170;170m"},
      {0x1E, ColourMode::Direct, "\033[0;38;2;255;255;85;48;2;0;0;170m"},
      {0x36, ColourMode::Direct, "\033[0;38;2;170;85;0;48;2;0;170;170m"},  // brown on cyan
      {0x48, ColourMode::Direct, "\033[0;38;2;85;85;85;48;2;170;0;0m"},
      {0x9D, ColourMode::Direct, "\033[0;38;2;255;85;255;48;2;0;0;170;5m"},  // blinking
      // The palette: PC blue is the terminal's 4, a bright colour 8 more.
      {0x7F, ColourMode::Sixteen, "\033[m\033[97m\033[47m"},
      {0x1E, ColourMode::Sixteen, "\033[m\033[93m\033[44m"},
      {0x41, ColourMode::Sixteen, "\033[m\033[34m\033[41m"},
      {0x7F, ColourMode::Eight, "\033[m\033[1m\033[37m\033[47m"},
      {0x70, ColourMode::Mono, "\033[m\033[7m"},
      {0x07, ColourMode::Mono, "\033[m"},
      {0x8F, ColourMode::Mono, "\033[m\033[1m\033[5m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(int(c.attr)) + " in mode " + std::to_string(int(c.mode)));
    EXPECT_EQ(attribute_bytes(c.attr, c.mode, xterm()), c.bytes);
  }
}

TEST(ScreenPainterTest, OnlyWhatChangedIsSent) {
  ScreenPainter painter(xterm(), ColourMode::Sixteen);
  Grid g;
  const std::string first = painter.paint(g, 25, 80);
  EXPECT_NE(first.find("\033[1;1H\033[m\033[37m\033[40m "), std::string::npos);
  EXPECT_EQ(painter.paint(g, 25, 80), "");

  g.at(12, 40).ch = 'X';
  EXPECT_EQ(painter.paint(g, 25, 80), "\033[12;40HX");
  g.at(12, 40).attr = 0x70;
  g.at(12, 41) = {0xC4, 0x70};  // a box line, in UTF-8
  EXPECT_EQ(painter.paint(g, 25, 80), "\033[12;40H\033[m\033[30m\033[47mX\u2500");

  g.cursor = {true, 3, 7};
  EXPECT_EQ(painter.paint(g, 25, 80), "\033[3;7H\033[?25h");
  EXPECT_EQ(painter.paint(g, 25, 80), "\033[3;7H");
  g.cursor.visible = false;
  EXPECT_EQ(painter.paint(g, 25, 80), "\033[?25l");

  painter.forget();  // the terminal was cleared: everything again, as at the start
  EXPECT_EQ(painter.paint(g, 25, 80), ScreenPainter(xterm(), ColourMode::Sixteen).paint(g, 25, 80));
}

// A cell holding a control byte (a stored value another tool wrote, shown by a form
// or the report viewer) is sent as the PC's glyph for it, never as the byte.
TEST(ScreenPainterTest, ControlBytesInCellsAreSentAsTheirGlyphs) {
  ScreenPainter painter(xterm(), ColourMode::Sixteen);
  Grid g;
  painter.paint(g, 25, 80);
  const uint8_t kBytes[] = {0x1B, 0x0A, 0x0D, 0x0C, 0x07, 0x00, 0x7F, 0xFF, 0x9B};
  int col = 40;
  for (uint8_t b : kBytes) g.at(12, col++).ch = b;
  EXPECT_EQ(painter.paint(g, 25, 80), "\033[12;40H\u2190\u25D9\u266A\u2640\u2022 \u2302\u00A0\u00A2");
}

// Writing the bottom right cell of a terminal that wraps there without waiting
// would scroll the whole screen up a line.
TEST(ScreenPainterTest, TheLastCellIsLeftWhereWritingItScrolls) {
  Terminfo t = xterm();
  t.last_cell_scrolls = true;
  Grid g;
  g.at(25, 80).ch = 'Z';
  EXPECT_EQ(ScreenPainter(t, ColourMode::Sixteen).paint(g, 25, 80).find('Z'), std::string::npos);
  EXPECT_NE(ScreenPainter(t, ColourMode::Sixteen).paint(g, 26, 80).find('Z'), std::string::npos);
  EXPECT_NE(ScreenPainter(xterm(), ColourMode::Sixteen).paint(g, 25, 80).find('Z'), std::string::npos);
}

}  // namespace
}  // namespace kel::screen
