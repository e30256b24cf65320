// Row 25 in a real terminal once a status line has closed: it reads again what
// stood there before, the mode menu after a system/user was deleted (which speaks
// of its installations there), the main menu's notice after a report went to a
// disk file or was handed to a printer port.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/maintenance_steps.h"
#include "e2e/tmux_session.h"
#include "support/wait_until.h"

namespace {

using kel::e2e::TmuxSession;

constexpr std::string_view kNotice = "Choose with the arrows or first letter, Enter to run, Esc to quit";

std::string program(const std::string& environment = "") {
  return environment + " '" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60";
}

TEST(StatusLineInTerminal, TheModeMenuReadsAsBeforeOnceADeletionsStatusLineCloses) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s(program());
  ASSERT_TRUE(s.wait_for("Maintain Data Base")) << s.dump();
  s.keys({"Down", "Down", "Enter"});  // System/Users
  ASSERT_TRUE(s.wait_for("Select:")) << s.dump();
  const std::string mode_menu = s.text_at(25, 1, 80);
  ASSERT_NO_FATAL_FAILURE(kel::e2e::add_systems(s, {{"Desk 1", "pc1"}, {"Desk 2", "pc2"}}));
  s.keys({"Escape"});  // the empty form: the mode menu
  ASSERT_TRUE(s.wait_until_gone("Record will be Added")) << s.dump();

  s.type("D");
  ASSERT_TRUE(s.wait_for("Search:")) << s.dump();
  s.type("pc1");
  ASSERT_TRUE(s.wait_for("Desk 1")) << s.dump();
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Delete This Record?")) << s.dump();
  s.type("Y");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_until_gone("Desk 1")) << s.dump();  // the table again, on PC2
  s.keys({"Escape"});
  ASSERT_TRUE(s.wait_until_gone("Search:")) << s.dump();
  EXPECT_EQ(s.text_at(25, 3, 7), "Select:") << s.dump();
  EXPECT_EQ(s.text_at(25, 1, 80), mode_menu) << s.dump();
}

TEST(StatusLineInTerminal, TheMainMenuShowsItsNoticeAgainAfterAReport) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  struct Case {
    const char* name;
    std::vector<std::string_view> keys;  // in the destination window, as tmux names or text
    const char* written;                 // the file the report goes to
  };
  const Case kCases[] = {
      {"to a disk file", {"D", "Enter", "cats.txt", "Enter", "Enter"}, "cats.txt"},
      {"handed to a printer port", {"Enter", "Right", "Enter", "Enter"}, "printed.txt"},  // Printer, LPT2
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TmuxSession s(program("KELVANOR_LPT2=./printed.txt"));
    ASSERT_TRUE(s.wait_for("Maintain Data Base")) << s.dump();
    ASSERT_TRUE(s.wait_for(kNotice)) << s.dump();
    s.repeat("Down", 7);
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Software Category Listing")) << s.dump();
    for (std::string_view k : c.keys) s.keys({k});
    const std::filesystem::path written = std::filesystem::path(s.dir()) / c.written;
    ASSERT_TRUE(kel::test_support::wait_until([&] { return std::filesystem::exists(written); })) << s.dump();
    ASSERT_TRUE(s.wait_until_gone("Software Category Listing")) << s.dump();
    EXPECT_TRUE(s.wait_for_at(25, 9, kNotice)) << s.dump();
    EXPECT_FALSE(s.shows("Handing the report")) << s.dump();
  }
}

}  // namespace
