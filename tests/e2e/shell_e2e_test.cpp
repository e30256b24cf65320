// The program from outside: its arguments, and a whole run in a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/tmux_session.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

using kel::e2e::TmuxSession;

// A fresh directory to run the program in.
class ShellE2eTest : public ::testing::Test {
 protected:
  using Result = kel::test_support::CommandResult;
  // Runs the program with `args` (shell words) in the directory, stdin from /dev/null.
  Result run_program(const std::string& args) {
    // The && keeps the program from running anywhere else if the cd fails. Both paths stand in
    // single quotes while args stays bare, so the shell splits it into words.
    return kel::test_support::run_command("cd '" + dir_.string() + "' && '" KELVANOR_BINARY "' " + args);
  }
  bool directory_empty() const { return std::filesystem::is_empty(dir_); }

  // Declared before dir_, which refers into it: members are initialised in the order they are
  // declared.
  const kel::test_support::ScratchDir scratch_{kel::test_support::ScratchDir::kApart};
  const std::filesystem::path& dir_ = scratch_.path();
};

TEST_F(ShellE2eTest, ArgumentsAreAnsweredWithoutTouchingAnyFile) {
  struct Case {
    const char* args;
    int exit_code;
    const char* out;  // text the standard output contains ("" for none)
    bool message;     // one line on the standard error
  };
  const Case kCases[] = {
      {"--version", 0, "KELVANOR Release 1.0", false},
      {"--help", 0, "--version", false},
      {"--frobnicate", 2, "", true},
      {"SWCAT010.DAT", 2, "", true},
      {"report", 2, "", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const Result r = run_program(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (*c.out) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, "");
    }
    if (c.message) {
      EXPECT_FALSE(r.err.empty());
      // The first newline must be the last character, so "a\nb\n" fails and so does a line without
      // its newline. An empty string would pass, npos being equal to size() - 1 there, hence the
      // check before.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(directory_empty());
  }
}

// The program in a terminal, then a shell line that tells how it ended.
std::string program_then_exit_code(const std::string& before = "") {
  // What stands in before must bring its own separator, as in "echo x; ". The echo follows the
  // program directly so that $? is still its exit code, and the sleep keeps the command alive
  // while the test reads the screen.
  return before + "'" KELVANOR_BINARY "'; echo \"ended with $?\"; sleep 60";
}

TEST(ShellInTerminal, AFirstRunShowsTheMenuAndYesEndsItWithTheTerminalRestored) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s(program_then_exit_code());
  ASSERT_TRUE(s.wait_for("Maintain Data Base"));
  EXPECT_EQ(s.text_at(1, 1, 10), " KELVANOR ");
  EXPECT_EQ(s.text_at(1, 69, 11), "Release 1.0");
  EXPECT_EQ(s.text_at(4, 7, 3), "\u250C\u2500\u2500");
  EXPECT_EQ(s.text_at(7, 45, 15), "Special Reports");
  EXPECT_EQ(s.text_at(2, 1, 2), "\u2591\u2591");
  // 1 while the program draws on the terminal's alternate screen; the same query after the exit
  // must give 0.
  EXPECT_EQ(s.format("#{alternate_on}"), "1");

  s.keys({"Escape"});
  ASSERT_TRUE(s.wait_for_at(12, 32, "Exit Program?"));
  s.keys({"Right"});
  // Enter goes out only once Yes is seen in its place, or it could accept the answer that stood
  // there before.
  ASSERT_TRUE(s.wait_for_at(12, 47, "Yes"));
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("ended with 0"));
  EXPECT_EQ(s.format("#{alternate_on}"), "0");
  for (const char* name : {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT",
                           "SWSBS010.DAT"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(s.dir()) / name)) << name;
}

TEST(ShellInTerminal, AForeignDataFileEndsTheRunFromTheStopWithTheTerminalRestored) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TmuxSession s(program_then_exit_code("echo not ours > SWPUB010.DAT; "));
  ASSERT_TRUE(s.wait_for("SWPUB010: INVALID DATA FILE"));
  s.keys({"Enter"});
  // Enter does not get past the stop: the message must still be found, and it is Escape that ends
  // the run with 1.
  ASSERT_TRUE(s.wait_for("SWPUB010: INVALID DATA FILE"));
  s.keys({"Escape"});
  ASSERT_TRUE(s.wait_for("ended with 1"));
  EXPECT_EQ(s.format("#{alternate_on}"), "0");
  // One file is there and the other is not, which shows that the run had begun to make its files
  // and went no further.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(s.dir()) / "SWCAT010.DAT"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(s.dir()) / "SWREG010.DAT"));
}

}  // namespace
