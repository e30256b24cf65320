// Installations recorded in a real terminal as a new user would: three systems, a
// package installed on them through F2 while it is being added, the package
// renamed afterwards, and each system then shows it under its new name.
#include <gtest/gtest.h>

#include <string>

#include "e2e/maintenance_steps.h"
#include "e2e/tmux_session.h"

namespace {

using kel::e2e::TmuxSession;

// The installation tables' first list row, and their description and id columns.
constexpr int kFirstRow = 9, kDescriptionCol = 21, kIdCol = 52;

std::string row(const TmuxSession& s, int n) {
  return s.text_at(kFirstRow + n - 1, kDescriptionCol, 30) + "|" + s.text_at(kFirstRow + n - 1, kIdCol, 8);
}
std::string padded(std::string description, std::string id) {
  description.resize(30, ' ');
  id.resize(8, ' ');
  return description + "|" + id;
}

TEST(InstallationsInTerminal, ThreeInstallationsRecordedThroughF2FollowTheRenamedPackage) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s("'" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60");
  ASSERT_TRUE(s.wait_for("Maintain Data Base"));

  s.keys({"Down", "Down", "Enter"});  // System/Users
  ASSERT_NO_FATAL_FAILURE(kel::e2e::add_systems(s, {{"Desk 1", "pc1"}, {"Desk 2", "pc2"}, {"Desk 3", "pc3"}}));
  s.keys({"Escape", "Escape"});  // the empty form, the mode menu

  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  s.keys({"Up", "Up", "Enter"});  // Software
  ASSERT_NO_FATAL_FAILURE(kel::e2e::begin_new_package(s, "WordPerfect", "wp"));
  ASSERT_TRUE(s.wait_for("<F2> = Installation Update"));
  s.keys({"F2"});  // no installations yet: the add form at once
  ASSERT_TRUE(s.wait_for("SystemID")) << s.dump();
  s.type("pc1");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for_at(kFirstRow, kIdCol, "PC1")) << s.dump();
  for (const char* id : {"pc2", "pc3"}) {
    s.keys({"IC"});
    ASSERT_TRUE(s.wait_for("SystemID"));
    s.type(id);
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_until_gone("SystemID"));
  }
  EXPECT_EQ(row(s, 1), padded("Desk 1", "PC1"));
  EXPECT_EQ(row(s, 2), padded("Desk 2", "PC2"));
  EXPECT_EQ(row(s, 3), padded("Desk 3", "PC3"));
  s.keys({"Escape"});  // back in the software form, on the category
  ASSERT_TRUE(s.wait_until_gone("Software Installed On"));

  ASSERT_NO_FATAL_FAILURE(kel::e2e::new_category_through_lookup(s, "wp", "Word Processing"));
  ASSERT_NO_FATAL_FAILURE(kel::e2e::new_publisher_through_lookup(s, "acme", "Acme Software"));
  s.repeat("Enter", 7);  // on through the form, past the prompt
  ASSERT_TRUE(s.wait_until_gone("WordPerfect")) << s.dump();
  s.keys({"Escape"});
  // The mode's letter only once the menu is back, never with the Escape as one key.
  ASSERT_TRUE(s.wait_until_gone("Record will be Added")) << s.dump();

  ASSERT_NO_FATAL_FAILURE(kel::e2e::rename_package(s, "wpw"));
  s.keys({"Escape", "Escape"});

  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  s.keys({"Down", "Down", "Enter"});  // System/Users
  ASSERT_TRUE(s.wait_for("Select:"));
  s.type("C");
  for (const char* id : {"pc1", "pc2", "pc3"}) {
    ASSERT_TRUE(s.wait_for("Search:")) << s.dump();
    s.type(id);
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_for("<F2> = Installation Update")) << s.dump();
    s.keys({"F2"});
    ASSERT_TRUE(s.wait_for("Installed Software")) << s.dump();
    EXPECT_TRUE(s.wait_for_at(kFirstRow, kDescriptionCol, "WordPerfect")) << id << s.dump();
    EXPECT_EQ(row(s, 1), padded("WordPerfect", "WPW")) << id;
    EXPECT_EQ(row(s, 2), padded("", "")) << id;
    s.keys({"Escape", "Escape"});  // the table, the form: back in the systems' table
    ASSERT_TRUE(s.wait_until_gone("Installed Software"));
  }
  s.keys({"Escape", "Escape", "Escape"});  // the table, the mode menu, the main menu
  ASSERT_TRUE(s.wait_for("Exit Program?")) << s.dump();
  s.keys({"Right", "Enter"});
  EXPECT_TRUE(s.wait_for("ended with 0"));
}

}  // namespace
