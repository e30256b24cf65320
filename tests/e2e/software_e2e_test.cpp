// A software package recorded in a real terminal as a new user would: its category
// and publisher added from inside the lookups the form opens, its nickname changed
// afterwards, and the change found in the software listing on the screen.
#include <gtest/gtest.h>

#include <string>

#include "e2e/maintenance_steps.h"
#include "e2e/tmux_session.h"

namespace {

using kel::e2e::TmuxSession;

TEST(SoftwareInTerminal, APackageAddedThroughTheLookupsAndRenamedIsListed) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s("'" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60");
  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  s.keys({"Enter"});  // Software
  ASSERT_TRUE(s.wait_for("Software Registration Information"));
  ASSERT_NO_FATAL_FAILURE(kel::e2e::begin_new_package(s, "WordPerfect", "wp"));

  // No category or publisher yet: the lookups open straight into their forms.
  ASSERT_NO_FATAL_FAILURE(kel::e2e::new_category_through_lookup(s, "wp", "Word Processing"));
  ASSERT_NO_FATAL_FAILURE(kel::e2e::new_publisher_through_lookup(s, "acme", "Acme Software"));

  s.type("SN-1");
  s.keys({"Enter"});
  s.type("S");  // Site: no number of users
  s.type("5.1");
  s.keys({"Enter"});
  s.type("12/24/26");
  s.repeat("Enter", 3);  // the date, the cost and the vendor
  ASSERT_TRUE(s.wait_for_at(9, 17, "Word Processing")) << "the codes behind their names";
  ASSERT_TRUE(s.wait_for_at(11, 24, "Acme Software"));
  s.keys({"Enter"});  // accepted: an empty form for the next one
  ASSERT_TRUE(s.wait_until_gone("WordPerfect"));
  s.keys({"Escape"});
  // Each mode's letter only once the menu is back, never with the Escape as one key.
  ASSERT_TRUE(s.wait_until_gone("Record will be Added")) << s.dump();

  ASSERT_NO_FATAL_FAILURE(kel::e2e::rename_package(s, "wp6"));
  s.keys({"Escape"});
  ASSERT_TRUE(s.wait_until_gone("Search:")) << s.dump();

  s.type("L");
  ASSERT_TRUE(s.wait_for("Press <Enter> to begin"));
  s.type("S");
  s.repeat("Enter", 2);
  ASSERT_TRUE(s.wait_for("WordPerfect"));
  EXPECT_TRUE(s.shows("WP6"));
  EXPECT_TRUE(s.shows("12/24/26"));
  s.keys({"Escape"});
  // The report's status line saves nothing under it: the mode bar's label may be
  // gone from row 25, its choices are back.
  ASSERT_TRUE(s.wait_for("Inquire  List  eXit")) << s.dump();
  s.keys({"Escape", "Escape"});
  ASSERT_TRUE(s.wait_for("Exit Program?"));
  s.keys({"Right", "Enter"});
  EXPECT_TRUE(s.wait_for("ended with 0"));
}

}  // namespace
