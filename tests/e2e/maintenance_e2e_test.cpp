// Maintenance in a real terminal: three publishers added through the menus,
// browsed, searched by typing, one changed, one deleted, and a second run finds the
// file as the first left it; a search that arrives in one write.
#include <gtest/gtest.h>

#include <string>

#include "e2e/maintenance_steps.h"
#include "e2e/tmux_session.h"

namespace {

using kel::e2e::TmuxSession;

// Screen places of the publisher table (window at row 6, column 17).
constexpr int kListRow = 7, kKeyCol = 66, kDescriptionRow = 6, kDescriptionCol = 17;

// From the main menu's first entry to the publisher selection screen.
void open_publishers(const TmuxSession& s) {
  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  s.keys({"Down", "Enter"});
  ASSERT_TRUE(s.wait_for("Publisher Information"));
  ASSERT_TRUE(s.wait_for("Select:"));
}

// Types a new publisher into the open add form and accepts it: name, nickname,
// then Enter through the nine other entries and at the prompt.
void add_publisher(const TmuxSession& s, const std::string& name, const std::string& nickname) {
  ASSERT_TRUE(s.wait_for("Record will be Added"));
  s.type(name);
  s.keys({"Enter"});
  s.type(nickname);
  for (int i = 0; i < 11; ++i) s.keys({"Enter"});
  ASSERT_TRUE(s.wait_until_gone(name));
}

std::string key_row(const TmuxSession& s, int row) { return s.text_at(kListRow + row - 1, kKeyCol, 8); }
std::string description(const TmuxSession& s) { return s.text_at(kDescriptionRow, kDescriptionCol, 30); }

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(MaintenanceInTerminal, PublishersAddedChangedAndDeletedAreThereInTheNextRun) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s("'" KELVANOR_BINARY "'; '" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60");

  open_publishers(s);
  s.type("A");
  add_publisher(s, "Acme Software", "acme");
  add_publisher(s, "Bolt Tools", "bolt");
  add_publisher(s, "Core Systems", "core");
  ASSERT_TRUE(s.wait_for("Record will be Added"));
  s.keys({"Escape"});  // out of the empty form: back to the mode menu
  // The mode's letter only once the menu is back: sent while the program still
  // paints, it could reach it with the Escape, as one Alt key.
  ASSERT_TRUE(s.wait_until_gone("Record will be Added"));

  s.type("C");
  ASSERT_TRUE(s.wait_for("Search:"));
  EXPECT_EQ(key_row(s, 1), "ACME    ");
  EXPECT_EQ(key_row(s, 2), "BOLT    ");
  EXPECT_EQ(key_row(s, 3), "CORE    ");
  s.type("co");
  ASSERT_TRUE(s.wait_for_at(kDescriptionRow, kDescriptionCol, "Core Systems"));
  s.keys({"Enter"});  // picked: the change form
  ASSERT_TRUE(s.wait_for("Record will be Changed"));
  s.type("X");
  for (int i = 0; i < 12; ++i) s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for_at(kDescriptionRow, kDescriptionCol, "Core SystemsX"));  // the table again
  s.keys({"Escape"});
  ASSERT_TRUE(s.wait_until_gone("Search:"));

  s.type("D");
  ASSERT_TRUE(s.wait_for("Search:"));
  s.type("b");
  ASSERT_TRUE(s.wait_for_at(kDescriptionRow, kDescriptionCol, "Bolt Tools"));
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Delete This Record?"));
  s.type("Y");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for_at(kDescriptionRow, kDescriptionCol, "Core SystemsX"));  // the one that followed
  EXPECT_EQ(key_row(s, 2), "CORE    ");
  s.keys({"Escape", "Escape", "Escape"});
  ASSERT_TRUE(s.wait_for("Exit Program?"));
  s.keys({"Right", "Enter"});

  // The second run.
  open_publishers(s);
  s.type("C");
  ASSERT_TRUE(s.wait_for("Search:"));
  EXPECT_EQ(description(s), padded("Acme Software", 30));
  EXPECT_EQ(key_row(s, 1), "ACME    ");
  EXPECT_EQ(key_row(s, 2), "CORE    ");
  EXPECT_EQ(key_row(s, 3), "        ");
  s.keys({"Down"});
  EXPECT_TRUE(s.wait_for_at(kDescriptionRow, kDescriptionCol, "Core SystemsX"));
  s.keys({"Escape", "Escape", "Escape"});
  ASSERT_TRUE(s.wait_for("Exit Program?"));
  s.keys({"Right", "Enter"});
  EXPECT_TRUE(s.wait_for("ended with 0"));
}

// A search typed faster than the program reads (a paste, Enter typed ahead) arrives
// in one read; here it is longer than the key, so its last character is dropped.
TEST(MaintenanceInTerminal, ASearchArrivingInOneWriteMovesTheBarBeforeEnterPicks) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s("'" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60");
  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  s.keys({"Down", "Down", "Enter"});  // System/Users
  ASSERT_NO_FATAL_FAILURE(
      kel::e2e::add_systems(s, {{"Desk 1", "pc1"}, {"Desk 2", "pc2"}, {"Server two", "server02"}}));
  s.keys({"Escape"});  // out of the empty form: back to the mode menu
  ASSERT_TRUE(s.wait_until_gone("Record will be Added"));

  s.type("C");
  ASSERT_TRUE(s.wait_for("Search:"));
  ASSERT_TRUE(s.wait_for_at(6, 19, "Desk 1"));  // the bar on the first system
  s.bytes("server02x\r");
  ASSERT_TRUE(s.wait_for("Record will be Changed")) << s.dump();
  EXPECT_EQ(s.text_at(6, 19, 10), "Server two") << s.dump();
  EXPECT_EQ(s.text_at(7, 19, 8), "SERVER02");
  s.keys({"Escape"});  // the form, back to the table
  ASSERT_TRUE(s.wait_until_gone("Record will be Changed"));
  s.keys({"Escape", "Escape", "Escape"});
  ASSERT_TRUE(s.wait_for("Exit Program?"));
  s.keys({"Right", "Enter"});
  EXPECT_TRUE(s.wait_for("ended with 0"));
}

}  // namespace
