// A package renamed while a kill struck between the commits of its two files: the
// package carries the new nickname and the note of the change, its installations
// still the old one. A subcommand that writes finishes the change before it reads;
// one that only reads writes nothing and says how to finish it.
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/change_notes.h"

namespace kel::cli::testing {
namespace {

class UnfinishedChangeTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    add_sound_inventory();
    data::REG.NICKNAME = "WORD";
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    ASSERT_EQ(records::errorcode(), 0);
    data::REG.NICKNAME = "WRITE";
    data::reg_file().begin_writes();
    data::reg_file().put();
    data::reg_file().write_note(test_support::rename_note("WORD", "WRITE"));
    data::reg_file().end_writes(true);
    ASSERT_EQ(records::errorcode(), 0);
  }

  // The packages of the installations, in key order, and the package file's note.
  std::vector<std::string> state() {
    reopen();
    std::vector<std::string> seen;
    data::sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
    for (data::sbs_file().next(); records::errorcode() == 0; data::sbs_file().next())
      seen.push_back(std::string(data::SBS.SOFTWARE.trimmed()));
    seen.push_back("note: " + data::reg_file().note());
    data::close_all_files();
    return seen;
  }
};

TEST_F(UnfinishedChangeTest, ACommandThatOnlyReadsLeavesItAndSaysHowToFinishIt) {
  write_file("cats.csv", "CATEGORY,DESCRIPTION\nGR,Graphics\n");
  const std::vector<std::string> before = state();
  for (const char* args : {"check", "report swusers", "export -t software out.csv", "import -n -t categories cats.csv"}) {
    SCOPED_TRACE(args);
    const Result r = kelvanor(args);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.err,
              "kelvanor: SWREG010.DAT: a renaming or deletion with its installations was cut short; start kelvanor "
              "to recover it\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(state(), before);
  }
}

TEST_F(UnfinishedChangeTest, ACommandThatWritesFinishesItFirst) {
  write_file("cats.csv", "CATEGORY,DESCRIPTION\nGR,Graphics\n");
  const Result r = kelvanor("import -t categories cats.csv");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(state(), (std::vector<std::string>{"DBASE", "QPRO", "WRITE", "WRITE", "note: "}));
}

}  // namespace
}  // namespace kel::cli::testing
