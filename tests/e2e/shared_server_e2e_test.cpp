// Two copies of the program in two terminals on one server schema, as two users at
// two desks: both add publishers at the same time and every acknowledged one is
// there; a change of a publisher the other copy changed meanwhile is refused, the
// form showing the other copy's values, and a change of one it deleted closes the
// form; neither stops the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "e2e/tmux_session.h"

namespace {

using kel::e2e::TmuxSession;

constexpr int kDescriptionRow = 6, kDescriptionCol = 17;

std::string on_server(const std::string& schema) {
  return std::string("KELVANOR_DATABASE=\"$KELVANOR_TEST_DATABASE\" KELVANOR_SCHEMA=") + schema + " '" KELVANOR_BINARY
         "'; echo \"ended with $?\"; sleep 60";
}

void open_publishers(const TmuxSession& s) {
  ASSERT_TRUE(s.wait_for("Maintain Data Base")) << s.dump();
  s.keys({"Down", "Enter"});
  ASSERT_TRUE(s.wait_for("Select:")) << s.dump();
}

// In the add form: the name, the nickname, Enter through the rest and the prompt.
void add_publisher(const TmuxSession& s, const std::string& name, const std::string& nickname) {
  ASSERT_TRUE(s.wait_for("Record will be Added")) << s.dump();
  s.type(name);
  s.keys({"Enter"});
  s.type(nickname);
  s.repeat("Enter", 11);
  ASSERT_TRUE(s.wait_until_gone(name)) << s.dump();
}

// From the mode menu: Change, the publisher found by its nickname, its name's end
// typed over; the form is left at its prompt, not yet accepted.
void begin_change(const TmuxSession& s, const std::string& nickname, const std::string& shown, const std::string& added) {
  s.type("C");
  ASSERT_TRUE(s.wait_for("Search:")) << s.dump();
  s.type(nickname);
  ASSERT_TRUE(s.wait_for_at(kDescriptionRow, kDescriptionCol, shown)) << s.dump();
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Record will be Changed")) << s.dump();
  s.keys({"End"});
  s.type(added);
  s.repeat("Enter", 11);
}

TEST(SharedServer, TwoCopiesAddAtOnceAndAStaleChangeIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  if (!std::getenv("KELVANOR_TEST_DATABASE")) GTEST_SKIP() << "no test server (scripts/with-test-server)";
  const std::string schema = "e2e_" + std::to_string(::getpid());
  TmuxSession a(on_server(schema));
  ASSERT_TRUE(a.wait_for("Maintain Data Base")) << a.dump();  // the first copy made the tables
  TmuxSession b(on_server(schema));
  ASSERT_NO_FATAL_FAILURE(open_publishers(a));
  ASSERT_NO_FATAL_FAILURE(open_publishers(b));
  a.type("A");
  b.type("A");
  for (int i = 0; i < 4; ++i) {
    ASSERT_NO_FATAL_FAILURE(add_publisher(a, "Alpha " + std::to_string(i), "ALPHA" + std::to_string(i)));
    ASSERT_NO_FATAL_FAILURE(add_publisher(b, "Beta " + std::to_string(i), "BETA" + std::to_string(i)));
  }
  ASSERT_TRUE(a.wait_for("Record will be Added"));
  ASSERT_TRUE(b.wait_for("Record will be Added"));
  a.keys({"Escape"});
  b.keys({"Escape"});
  // A mode's letter only once the menu is back: sent while the program still
  // paints, it could reach it with the Escape, as one Alt key.
  ASSERT_TRUE(a.wait_until_gone("Record will be Added")) << a.dump();
  ASSERT_TRUE(b.wait_until_gone("Record will be Added")) << b.dump();

  // Both open ALPHA0; B's change is accepted first, A's then finds it changed.
  ASSERT_NO_FATAL_FAILURE(begin_change(a, "alpha0", "Alpha 0", " by A"));
  ASSERT_NO_FATAL_FAILURE(begin_change(b, "alpha0", "Alpha 0", " by B"));
  b.keys({"Enter"});
  ASSERT_TRUE(b.wait_for_at(kDescriptionRow, kDescriptionCol, "Alpha 0 by B")) << b.dump();
  a.keys({"Enter"});
  ASSERT_TRUE(a.wait_for("Record changed by another user")) << a.dump();
  EXPECT_TRUE(a.wait_for_at(kDescriptionRow, kDescriptionCol, "Alpha 0 by B ")) << a.dump();
  EXPECT_FALSE(a.shows("RECORD IS ALREADY HELD")) << a.dump();
  a.keys({"Escape"});  // out of the form: the table, on ALPHA0
  ASSERT_TRUE(a.wait_for("Search:")) << a.dump();
  a.keys({"Escape"});
  ASSERT_TRUE(a.wait_until_gone("Search:")) << a.dump();

  // A changes ALPHA1 while B deletes it: A's form closes once A has seen why.
  ASSERT_NO_FATAL_FAILURE(begin_change(a, "alpha1", "Alpha 1", " by A"));
  b.keys({"Escape"});
  ASSERT_TRUE(b.wait_until_gone("Search:")) << b.dump();
  b.type("D");
  ASSERT_TRUE(b.wait_for("Search:")) << b.dump();
  b.type("alpha1");
  ASSERT_TRUE(b.wait_for_at(kDescriptionRow, kDescriptionCol, "Alpha 1 ")) << b.dump();
  b.keys({"Enter"});
  ASSERT_TRUE(b.wait_for("Delete This Record?")) << b.dump();
  b.type("Y");
  b.keys({"Enter"});
  ASSERT_TRUE(b.wait_for_at(kDescriptionRow, kDescriptionCol, "Alpha 2 ")) << b.dump();
  a.keys({"Enter"});
  ASSERT_TRUE(a.wait_for("Record deleted by another user")) << a.dump();
  a.type("x");
  ASSERT_TRUE(a.wait_for("Search:")) << a.dump();
  EXPECT_TRUE(a.wait_for_at(kDescriptionRow, kDescriptionCol, "Alpha 2 ")) << a.dump();

  // Every publisher either copy added and none deleted is there, and ALPHA0 holds
  // B's change.
  b.keys({"Escape"});
  ASSERT_TRUE(b.wait_until_gone("Search:")) << b.dump();
  b.type("C");
  ASSERT_TRUE(b.wait_for("Search:")) << b.dump();
  b.keys({"Home"});
  EXPECT_TRUE(b.wait_for_at(kDescriptionRow, kDescriptionCol, "Alpha 0 by B ")) << b.dump();
  const char* nicknames[] = {"ALPHA0", "ALPHA2", "ALPHA3", "BETA0", "BETA1", "BETA2", "BETA3", ""};
  for (int row = 0; row < 8; ++row) EXPECT_EQ(b.text_at(7 + row, 66, 8), (nicknames[row] + std::string(8, ' ')).substr(0, 8));
  std::system(("psql -q \"$KELVANOR_TEST_DATABASE\" -c 'DROP SCHEMA IF EXISTS " + schema + " CASCADE' >/dev/null 2>&1").c_str());
}

}  // namespace
