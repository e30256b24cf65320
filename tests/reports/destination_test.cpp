// GETDEVICE_ driven by keys on the headless terminal.
#include "reports/destination.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reports/report_fixture.h"
#include "services/screen/keys.h"
#include "support/screen_cells.h"

namespace kel::reports::testing {
namespace {

using test_support::Cells;
using test_support::expect_cells;

// Key scripts joined end to end.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  // The left operand is taken by value, so the joined script is built in a copy and both operands
  // stay usable.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A key script that starts the report, and where it should then go.
struct Start {
  const char* name;
  std::vector<int> keys;
  // What REPORT_DEVICE must hold once its trailing blanks are trimmed.
  const char* device;
  // 1 when the report goes to the screen, 0 for a printer port or a disk file.
  uint8_t flag;
};

// Each test queues a whole script of keys, lets choose run the window on it, and then looks at the
// outcome, the shared data fields and the recorded screens. A script that ends before the window
// closes leaves the outcome waiting, which is how a test stops at a given field and inspects it.
class DestinationTest : public ReportTest {
 protected:
  struct Result {
    Outcome outcome;
    uint8_t screen_flag;
  };
  // GETDEVICE_ as a report calls it, with `keys` pressed in turn.
  Result choose(const std::vector<int>& keys_pressed, uint8_t flag = 7) {
    for (int k : keys_pressed) keys().press(k);
    // Marker values: ACTION_CODE still 2 afterwards means the report was not started, and
    // "unchanged" still in REPORT_DEVICE means no destination was stored.
    data::ACTION_CODE = 2;
    data::REPORT_DEVICE = "unchanged";
    // The starting flag of 7 is neither 0 nor 1, so a test sees whether the call set it. The
    // lambda holds r by reference, so the flag lands in the Result that is returned.
    Result r{{}, flag};
    r.outcome = run([&r] { GETDEVICE_(r.screen_flag); });
    return r;
  }
  // One key for each character, then the closing keys: typed("OUT", {key::Esc}) gives O, U, T,
  // Esc.
  static std::vector<int> typed(std::string_view text, std::vector<int> then) {
    std::vector<int> out(text.begin(), text.end());
    out.insert(out.end(), then.begin(), then.end());
    return out;
  }
  // Chooses Disk and enters the name, which brings an accepted name to the pause. One more Enter
  // is needed there to start the report.
  static std::vector<int> disk(std::string_view name) {
    return typed("D", {key::Enter}) + typed(name, {key::Enter});
  }
};

TEST_F(DestinationTest, StartingTheReportSetsTheDestinationAndTheScreenFlag) {
  using key::Enter;
  // Exactly 35 characters. The name field keeps the first 30, so the final "CTERS" is lost.
  const std::string k35 = "A-REPORT-FILE-NAME-OF-35-CHARACTERS";
  // A printer takes three Enters: disposition, port, pause. Right moves one port along, so two of
  // them go from LPT1 to LPT3. "DAT" and "X.DA" are near misses of the refused ending and must be
  // accepted.
  const Start kCases[] = {
      {"Printer on its first port", {Enter, Enter, Enter}, "LPT1", 0},
      {"Printer on the third port", {Enter, key::Right, key::Right, Enter, Enter}, "LPT3", 0},
      {"Printer, the port menu left with Tab", {Enter, key::Tab, Enter}, "LPT1", 0},
      {"Screen", {'S', Enter, Enter}, "CON", 1},
      {"Disk with a name", disk("report.txt") + std::vector<int>{Enter}, "report.txt", 0},
      {"a name of three letters DAT", disk("DAT") + std::vector<int>{Enter}, "DAT", 0},
      {"a name ending in .DA", disk("X.DA") + std::vector<int>{Enter}, "X.DA", 0},
      {"a long name is cut to 30", disk(k35) + std::vector<int>{Enter}, "A-REPORT-FILE-NAME-OF-35-CHARA", 0},
      {"Ctrl-Enter completes the window with what it shows", {key::CtrlEnter}, "LPT1", 0},
      {"Ctrl-Enter on the pause field", {'S', Enter, key::CtrlEnter}, "CON", 1},
  };
  for (const Start& c : kCases) {
    SCOPED_TRACE(c.name);
    const Result r = choose(c.keys);
    // The window closed by itself and did not run out of keys.
    EXPECT_FALSE(r.outcome.waiting);
    EXPECT_EQ(data::ACTION_CODE, 0);
    EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), c.device);
    EXPECT_EQ(r.screen_flag, c.flag);
  }
}

TEST_F(DestinationTest, LeavingWithoutStartingKeepsActionCodeTwo) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const Case kCases[] = {
      {"Esc on the disposition", {key::Esc}},
      {"Ctrl-Esc on the file name", typed("D", {key::Enter}) + typed("OUT", {key::CtrlEsc})},
      {"Esc backs up from the pause to the disposition, then leaves",
       {'S', key::Enter, key::Esc, key::Esc, key::Esc, key::Esc}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Result r = choose(c.keys);
    // Without this check, a script that merely ran out inside the window would also leave
    // ACTION_CODE at 2 and pass.
    EXPECT_FALSE(r.outcome.waiting);
    EXPECT_EQ(data::ACTION_CODE, 2);
  }
}

// Backing up passes over the field of another disposition: the name field under a
// printer port, the port menu under a disk name. Each script goes back, chooses
// again, and starts the report; what was chosen last is where it goes.
TEST_F(DestinationTest, BackingUpReturnsToTheFieldsOfTheChosenDisposition) {
  using key::Enter;
  using key::Esc;
  // The port menu keeps its choice when the user comes back to it: in the first case Right gives
  // LPT2, and after Esc a second Right gives LPT3. In the third case the abandoned name OUT must
  // not survive the change to Screen.
  const Start kCases[] = {
      {"Printer: Esc at the pause goes back to the ports",
       {Enter, key::Right, Enter, Esc, key::Right, Enter, Enter}, "LPT3", 0},
      {"Printer: a name typed after Esc at the pause is not taken",
       {Enter, Enter, Esc, '2', Enter, Enter}, "LPT1", 0},
      {"Disk: Esc from the name goes back to the disposition",
       typed("D", {Enter}) + typed("OUT", {Esc}) + typed("S", {Enter, Enter}), "CON", 1},
      {"Screen: Esc at the pause goes back to the disposition",
       typed("S", {Enter, Esc}) + disk("A.TXT") + std::vector<int>{Enter}, "A.TXT", 0},
  };
  for (const Start& c : kCases) {
    SCOPED_TRACE(c.name);
    const Result r = choose(c.keys);
    EXPECT_EQ(data::ACTION_CODE, 0);
    EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), std::string_view(c.device));
    EXPECT_EQ(r.screen_flag, c.flag);
  }
}

TEST_F(DestinationTest, EscAtThePauseOfAPrinterPutsTheCursorOnItsPort) {
  // The script ends with Esc, so the last screen is the one on which the port menu waits for a
  // key.
  choose({key::Enter, key::Enter, key::Esc});
  const screen::Grid& back = last_screen();
  // Column 33 holds the field's current value and column 42 the first item of the menu. Both carry
  // 0x70, the colour of the current choice, where a field not being edited has 0x38.
  expect_cells(back, Cells{13, 33, "LPT1", 0x70});  // the port menu being edited
  expect_cells(back, Cells{13, 42, "LPT1", 0x70});
}

TEST_F(DestinationTest, ANameEndingInDotDatIsRefusedWithABeep) {
  // The ending is matched in any case, and a blank typed after it does not hide it.
  for (std::string_view name : {"SWREG010.DAT", "report.dat", "X.Dat", "X.DAT "}) {
    SCOPED_TRACE(name);
    // The beep counter runs on through the loop, so each name is measured from the count before
    // it.
    const int beeps = keys().beeps();
    const Result r = choose(disk(name));
    // An ASSERT, because the checks below describe a window that is still open.
    ASSERT_TRUE(r.outcome.waiting);  // still on the name
    EXPECT_EQ(data::ACTION_CODE, 2);
    EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), "unchanged");
    EXPECT_EQ(keys().beeps(), beeps + 1);
    // The message has 22 characters, so centring it in 30 columns leaves 4 blanks on each side,
    // and these are compared too.
    expect_cells(last_screen(), Cells{14, 32, center("Cannot end with \".DAT\"", 30), 0x3E});
  }
}

// The names of a data file's side files, of ERROR.LOG, and other paths to a data
// file, however spelt: refused in the window, as the data files themselves are.
TEST_F(DestinationTest, ANameOfAFileOfTheProgramIsRefusedWithABeep) {
  write_file("ERROR.LOG", "a line\r\n");
  // The link's own name looks harmless, so it can only be refused by following it to the data
  // file.
  std::filesystem::create_symlink("SWPUB010.DAT", "listing.txt");
  // Makes sure that the side files are there, so that the names below lead to real files.
  ASSERT_TRUE(exists("SWCAT010.DAT-wal") && exists("SWREG010.DAT-shm"));
  for (std::string_view name :
       {"SWCAT010.DAT-wal", "+SWCAT010.DAT-wal", "+  ./SWREG010.DAT-shm", "ERROR.LOG", "listing.txt", "././/SWUSE010.DAT-wal"}) {
    SCOPED_TRACE(name);
    const int beeps = keys().beeps();
    const Result r = choose(disk(name));
    ASSERT_TRUE(r.outcome.waiting);  // still on the name
    EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), "unchanged");
    EXPECT_EQ(keys().beeps(), beeps + 1);
    expect_cells(last_screen(), Cells{14, 32, center("Cannot overwrite a data file", 30), 0x3E});
  }
}

TEST_F(DestinationTest, ScreenShowsConAndBlankDeviceItemsHaveNoBar) {
  choose({'S', key::Enter});  // Screen chosen: on to the pause
  const screen::Grid& chosen = last_screen();
  // The four ports would stand at columns 42, 47, 52 and 57, four characters each, so 19 columns
  // from 42 to 60 must be blank and without a bar, both before and after Screen is chosen.
  for (const screen::Grid* grid : {&screens_seen().front(), &chosen})
    expect_cells(*grid, Cells{13, 42, std::string(19, ' '), 0x38});
  expect_cells(chosen, Cells{13, 33, "CON ", 0x38});
  // The device is stored as soon as Screen is chosen, before the report is started.
  EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), "CON");
}

TEST_F(DestinationTest, OnlyEnterStartsTheReportFromThePause) {
  const Result r = choose({'S', key::Enter, 'x', key::Tab, key::Enter});
  // One beep for x and one for Tab. Tab leaves the port menu, but it does not leave the pause.
  EXPECT_EQ(keys().beeps(), 2);
  EXPECT_EQ(data::ACTION_CODE, 0);
  EXPECT_EQ(r.screen_flag, 1);
}

TEST_F(DestinationTest, TheWindowShowsTitleItemsAndColours) {
  data::REPORT_TITLE = "Software Category Listing";
  // choose adds no keys of its own here, so this Enter answers the disposition and the window then
  // waits on the ports. The first screen therefore shows the disposition being edited and the last
  // one the port menu.
  keys().press(key::Enter);  // Printer: the port menu is awaited next
  choose({});
  const screen::Grid& first = screens_seen().front();
  expect_cells(first, Cells{9, 17, test_support::frame_top(47), 0x3F});
  expect_cells(first, Cells{10, 20, center("Software Category Listing", 41), 0x3F});
  expect_cells(first, Cells{12, 20, "Disposition:", 0x38});
  expect_cells(first, Cells{12, 42, "Printer", 0x70});
  expect_cells(first, Cells{12, 50, "Screen", 0x38});
  expect_cells(first, Cells{13, 20, "Device/Name:", 0x38});
  expect_cells(first, Cells{15, 30, "Press <Enter> to begin", 0xBF});
  // The frame starts at column 17 and is 47 wide, so it ends at column 63 and the shadow on its
  // right falls in column 64.
  EXPECT_EQ(first.at(17, 18).attr, 0x07);  // the shadow
  EXPECT_EQ(first.at(10, 64).attr, 0x07);
  const screen::Grid& ports = last_screen();
  expect_cells(ports, Cells{13, 42, "LPT1", 0x70});
  expect_cells(ports, Cells{13, 47, "LPT2", 0x38});
  expect_cells(ports, Cells{13, 57, "LPT4", 0x38});
}

}  // namespace
}  // namespace kel::reports::testing
