// A software package recorded in a real terminal as a new user would: its category
// and publisher added from inside the lookups the form opens, its nickname changed
// afterwards, and the change found in the software listing on the screen.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace {

using kel::e2e::TmuxSession;

std::string dump(const TmuxSession& s) {
  std::string out = "\n";
  for (const std::string& row : s.screen()) out += row + "\n";
  return out;
}

void enter(const TmuxSession& s, int times) {
  for (int i = 0; i < times; ++i) s.keys({"Enter"});
}

TEST(SoftwareInTerminal, APackageAddedThroughTheLookupsAndRenamedIsListed) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s("'" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60");
  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  s.keys({"Enter"});  // Software
  ASSERT_TRUE(s.wait_for("Software Registration Information"));
  ASSERT_TRUE(s.wait_for("Select:"));
  s.type("A");
  ASSERT_TRUE(s.wait_for("Record will be Added"));
  s.type("WordPerfect");
  s.keys({"Enter"});
  s.type("wp");
  s.keys({"Enter"});

  // No category yet: the lookup opens straight into the category form.
  s.type("wp");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Software Category Codes"));
  s.type("Word Processing");
  s.keys({"Enter"});
  s.type("wp");
  enter(s, 2);
  ASSERT_TRUE(s.wait_for_at(9, 17, "Word Processing"));  // the lookup, on the new category
  s.keys({"Enter"});                                      // picked

  s.type("acme");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Publisher Information"));
  s.type("Acme Software");
  s.keys({"Enter"});
  s.type("acme");
  enter(s, 11);  // the nickname, the nine other entries and the prompt
  ASSERT_TRUE(s.wait_for_at(11, 24, "Acme Software")) << dump(s);  // the lookup, on the new publisher
  s.keys({"Enter"});

  s.type("SN-1");
  s.keys({"Enter"});
  s.type("S");  // Site: no number of users
  s.type("5.1");
  s.keys({"Enter"});
  s.type("12/24/26");
  enter(s, 3);  // the date, the cost and the vendor
  ASSERT_TRUE(s.wait_for_at(9, 17, "Word Processing")) << "the codes behind their names";
  ASSERT_TRUE(s.wait_for_at(11, 24, "Acme Software"));
  s.keys({"Enter"});  // accepted: an empty form for the next one
  ASSERT_TRUE(s.wait_until_gone("WordPerfect"));
  s.keys({"Escape"});

  s.type("C");
  ASSERT_TRUE(s.wait_for("Search:"));
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Record will be Changed"));
  s.keys({"Enter", "BSpace", "BSpace"});
  s.type("wp6");
  enter(s, 10);  // on through the form, past the prompt
  ASSERT_TRUE(s.wait_for("Search:"));  // the table again, on the changed package
  ASSERT_TRUE(s.wait_for("WP6"));
  s.keys({"Escape"});

  s.type("L");
  ASSERT_TRUE(s.wait_for("Press <Enter> to begin"));
  s.type("S");
  enter(s, 2);
  ASSERT_TRUE(s.wait_for("WordPerfect"));
  EXPECT_TRUE(s.shows("WP6"));
  EXPECT_TRUE(s.shows("12/24/26"));
  s.keys({"Escape"});
  // The report's status line saves nothing under it: the mode bar's label may be
  // gone from row 25, its choices are back.
  ASSERT_TRUE(s.wait_for("Inquire  List  eXit")) << dump(s);
  s.keys({"Escape", "Escape"});
  ASSERT_TRUE(s.wait_for("Exit Program?"));
  s.keys({"Right", "Enter"});
  EXPECT_TRUE(s.wait_for("ended with 0"));
}

}  // namespace
