// Terminal entries as the system's terminfo database has them.
#include "services/screen/terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace kel::screen {
namespace {

Terminfo load(const char* term) {
  setenv("TERM", term, 1);
  const int fd = open("/dev/null", O_WRONLY);
  Terminfo t;
  EXPECT_TRUE(load_terminfo(fd, t)) << term;
  close(fd);
  return t;
}

// The VT100's entry pads its strings with delays ($<5>) for a serial line: they are
// no bytes to send.
TEST(TerminfoTest, PaddingIsNotSent) {
  const Terminfo vt100 = load("vt100");
  EXPECT_EQ(vt100.at(25, 80), "\033[25;80H");
  EXPECT_EQ(vt100.rev, "\033[7m");
  EXPECT_EQ(vt100.colours, 0);
}

TEST(TerminfoTest, PaletteColoursAndTheLastCell) {
  const Terminfo xterm = load("xterm-256color");
  EXPECT_EQ(xterm.colours, 256);
  EXPECT_EQ(xterm.foreground(15), "\033[97m");
  EXPECT_EQ(xterm.background(4), "\033[44m");
  EXPECT_FALSE(xterm.last_cell_scrolls);
  EXPECT_EQ(load("linux").colours, 8);
}

TEST(TerminfoTest, ATerminalThatCannotAddressTheCursorIsRefused) {
  setenv("TERM", "dumb", 1);
  Terminfo t;
  EXPECT_FALSE(load_terminfo(STDERR_FILENO, t));
  setenv("TERM", "no-such-terminal", 1);
  EXPECT_FALSE(load_terminfo(STDERR_FILENO, t));
}

}  // namespace
}  // namespace kel::screen
