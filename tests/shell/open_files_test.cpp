#include "shell/open_files.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "services/fixed_string.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/screen/keys.h"
#include "shell/shell_fixture.h"
#include "support/change_notes.h"
#include "support/wait_until.h"
#include "dialogs/status_line.h"

namespace kel::shell {
namespace {

struct DataFile {
  const char* name;
  records::IndexedFile& (*file)();
};
const DataFile kFiles[] = {{"SWCAT010.DAT", data::cat_file}, {"SWPUB010.DAT", data::pub_file},
                           {"SWREG010.DAT", data::reg_file}, {"SWUSE010.DAT", data::use_file},
                           {"SWSBS010.DAT", data::sbs_file}};

class OpenFilesTest : public testing::ShellTest {
 protected:
  // True when the STOP message, in its single quotes, is on the screen; a message
  // ending in ": " is a file's prefix, the error text after it not checked.
  static bool shows(const screen::Grid& g, const std::string& message) {
    const bool prefix_only = message.ends_with(": ");
    const std::string quoted = "'" + message + (prefix_only ? "" : "'");
    for (int row = 1; row <= screen::kRows; ++row)
      if (g.row_text(row).find(quoted) != std::string::npos) return true;
    return false;
  }
  static std::string prefix(const DataFile& f) {
    return std::string(f.name).substr(0, 8) + ": ";
  }
};

TEST_F(OpenFilesTest, AnEmptyDirectoryGetsFiveEmptyOpenFiles) {
  const Outcome outcome = run(G_OPENFILES);
  EXPECT_FALSE(outcome.waiting);
  EXPECT_FALSE(outcome.exit_code);
  for (const DataFile& f : kFiles) {
    EXPECT_TRUE(exists(f.name)) << f.name;
    EXPECT_TRUE(f.file().is_open()) << f.name;
    EXPECT_EQ(f.file().records(), 0) << f.name;
  }
  EXPECT_FALSE(dialogs::status_screen_open());
  EXPECT_EQ(dialogs::status_text(), std::string(27, ' ') + "Opening KELVANOR Data Files" +
                                     std::string(26, ' '));
}

TEST_F(OpenFilesTest, ExistingFilesAreOpenedWithTheirRecords) {
  ASSERT_FALSE(run(G_OPENFILES).waiting);
  data::CAT.CATEGORY = "WP";
  data::CAT.DESCRIPTION = "Word Processing";
  data::cat_file().add();
  ASSERT_EQ(records::errorcode(), 0);
  data::close_all_files();

  ASSERT_FALSE(run(G_OPENFILES).waiting);
  EXPECT_EQ(data::cat_file().records(), 1);
  data::CAT.CATEGORY = "wp";
  data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
  EXPECT_EQ(records::errorcode(), 0);
  EXPECT_EQ(data::CAT.DESCRIPTION.trimmed(), "Word Processing");
}

// A text file where a data file should be: its STOP, and nothing after it opened.
TEST_F(OpenFilesTest, AForeignFileStopsTheRunBeforeTheLaterFiles) {
  const std::string kText = "not a data file\r\n";
  for (size_t bad = 0; bad < std::size(kFiles); ++bad) {
    SCOPED_TRACE(kFiles[bad].name);
    data::close_all_files();
    for (const DataFile& f : kFiles) std::filesystem::remove(f.name);
    write_file(kFiles[bad].name, kText);

    press({key::Enter, key::Enter, key::Esc});
    const size_t waits = screens_seen().size();
    const Outcome outcome = run(G_OPENFILES);
    ASSERT_TRUE(outcome.exit_code);
    EXPECT_NE(*outcome.exit_code, 0);
    ASSERT_EQ(screens_seen().size() - waits, 3u) << "Enter shows the same STOP again";
    for (size_t i = waits; i < screens_seen().size(); ++i)
      EXPECT_TRUE(shows(screens_seen()[i], prefix(kFiles[bad]) + "INVALID DATA FILE"));
    for (size_t i = 0; i < std::size(kFiles); ++i)
      EXPECT_EQ(exists(kFiles[i].name), i <= bad) << kFiles[i].name;
    EXPECT_EQ(read_file(kFiles[bad].name), kText) << "nothing is written to it";
  }
}

TEST_F(OpenFilesTest, AFileOfAnotherLayoutStopsWithItsPrefix) {
  {
    data::CatRecord buffer;
    records::IndexedFile wrong(data::cat_layout(), &buffer, "SWPUB010.DAT");
    wrong.create();
    ASSERT_EQ(records::errorcode(), 0);
  }
  press({key::Esc});
  const Outcome outcome = run(G_OPENFILES);
  ASSERT_TRUE(outcome.exit_code);
  EXPECT_NE(*outcome.exit_code, 0);
  EXPECT_TRUE(shows(last_screen(), "SWPUB010: INVALID RECORD DECLARATION"));
  EXPECT_FALSE(exists("SWREG010.DAT"));
}

// A server that cannot be reached: what libpq said, under the code's text.
TEST_F(OpenFilesTest, AServerThatCannotBeReachedStopsWithItsOwnWords) {
  records::use_database("host=/nowhere/kelvanor dbname=inventory");
  press({key::Esc});
  const Outcome outcome = run(G_OPENFILES);
  records::use_database("");
  ASSERT_TRUE(outcome.exit_code);
  const screen::Grid& g = last_screen();
  EXPECT_TRUE(shows(g, "SWCAT010: PATH NOT FOUND"));
  std::string words;
  for (int row = 13; row <= 15; ++row) words += std::string(trim(g.row_text(row).substr(16, 48))) + " ";
  EXPECT_EQ(words, "connection to server on socket \"/nowhere/kelvanor/.s.PGSQL.5432\" failed: No such file or "
                   "directory ");
  EXPECT_NE(g.row_text(17).find("Press Esc to quit program, Enter to continue"), std::string::npos);
}

// Keys damaged or made stale with the sqlite3 shell: the indexes dropped, or a key
// field changed behind the program's back (the write stamp shows it). Either way
// the keys are rebuilt at start, before anything looks a record up.
TEST_F(OpenFilesTest, KeysDamagedOrChangedByAnotherToolAreRebuiltAndTheRunGoesOn) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  struct Case {
    const char* name;
    const char* shell;  // run on SWREG010.DAT
    const char* found;  // the nickname that finds the package afterwards
    const char* gone;   // one that no longer does, or nullptr
  };
  const Case kCases[] = {
      {"indexes dropped",
       "sqlite3 SWREG010.DAT \"SELECT 'DROP INDEX \\\"' || name || '\\\";' FROM sqlite_master WHERE type = "
       "'index' AND sql IS NOT NULL\" | sqlite3 SWREG010.DAT",
       "wp51", nullptr},
      {"a key field changed", "sqlite3 SWREG010.DAT \"UPDATE REG SET NICKNAME = 'QQ' WHERE NICKNAME = 'WP51'\"", "QQ",
       "WP51"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    data::close_all_files();
    std::filesystem::remove("SWREG010.DAT");
    ASSERT_FALSE(run(G_OPENFILES).waiting);
    data::reg_file().clear();
    data::REG.NICKNAME = "WP51";
    data::REG.PRODUCT = "WordPerfect";
    data::reg_file().add();
    ASSERT_EQ(records::errorcode(), 0);
    data::close_all_files();
    ASSERT_EQ(std::system(c.shell), 0);

    const Outcome outcome = run(G_OPENFILES);
    EXPECT_FALSE(outcome.waiting);
    EXPECT_FALSE(outcome.exit_code);
    EXPECT_TRUE(data::sbs_file().is_open()) << "the files after it opened too";
    data::REG.NICKNAME = c.found;
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    EXPECT_EQ(records::errorcode(), 0);
    EXPECT_EQ(data::REG.PRODUCT.trimmed(), "WordPerfect");
    if (!c.gone) continue;
    data::REG.NICKNAME = c.gone;
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    EXPECT_EQ(records::errorcode(), records::kRecordNotFound);
  }
}

// A table page that miscounts its records: SQLite would read the others without a
// word, and the command line refuses the file; so do the screens.
TEST_F(OpenFilesTest, ADamagedFileStopsAsTheCommandLineRefusesIt) {
  ASSERT_FALSE(run(G_OPENFILES).waiting);
  int added = 0;
  data::use_file().add_all([&](char* image) {
    data::USE.SYSTEMID = "S" + std::to_string(10000 + added);
    data::USE.DESCRIPTION = "System number " + std::to_string(added);
    std::memcpy(image, &data::USE, sizeof data::USE);
    return added++ < 2000;
  });
  ASSERT_EQ(records::errorcode(), 0);
  data::close_all_files();
  {
    // The second page holds the first records of the table; its count of cells is
    // at byte 3 (SQLite's default page size, which CREATE keeps).
    std::fstream file("SWUSE010.DAT", std::ios::in | std::ios::out | std::ios::binary);
    std::string page(4096, '\0');
    bool damaged = false;
    for (std::streamoff at = 4096; !damaged && file.seekg(at).read(page.data(), 4096); at += 4096) {
      if (page[0] != '\x0D') continue;  // a leaf page of a table
      file.seekp(at + 3).write("\0\x0A", 2);
      damaged = file.good();
    }
    ASSERT_TRUE(damaged);
  }
  press({key::Esc});
  const Outcome outcome = run(G_OPENFILES);
  ASSERT_TRUE(outcome.exit_code);
  EXPECT_TRUE(shows(last_screen(), "SWUSE010: INVALID DATA FILE"));
}

// A system/user deleted while a kill struck between the commits of its two files:
// its record is gone, its installations are not. The start finishes the deletion
// before anything reads them; a note it cannot read stops the run.
TEST_F(OpenFilesTest, AChangeLeftUnfinishedIsFinishedBeforeTheRunGoesOn) {
  struct Case {
    std::string note;
    std::vector<std::string> installations;  // after the start; none when it stops
  };
  const Case kCases[] = {{test_support::delete_note("LAB"), {"WP:PC1"}},
                         {"delete LAB", {}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    data::close_all_files();
    for (const DataFile& f : kFiles) std::filesystem::remove(f.name);
    ASSERT_FALSE(run(G_OPENFILES).waiting);
    for (const char* system : {"LAB", "PC1"}) {
      data::USE.SYSTEMID = system;
      data::use_file().add();
    }
    for (auto [package, system] : {std::pair{"WP", "LAB"}, {"DB", "LAB"}, {"WP", "PC1"}}) {
      data::SBS.SOFTWARE = package;
      data::SBS.SYSTEMID = system;
      data::sbs_file().add();
    }
    data::USE.SYSTEMID = "LAB";
    data::use_file().get(data::USE_KEY::BY_SYSTEMID);
    data::use_file().begin_writes();
    data::use_file().erase();
    data::use_file().write_note(c.note);
    data::use_file().end_writes(true);
    ASSERT_EQ(records::errorcode(), 0);
    data::close_all_files();

    press({key::Esc});
    const Outcome outcome = run(G_OPENFILES);
    if (c.installations.empty()) {
      ASSERT_TRUE(outcome.exit_code);
      EXPECT_TRUE(shows(last_screen(), "SWUSE010: INVALID DATA FILE"));
      continue;
    }
    EXPECT_FALSE(outcome.exit_code);
    std::vector<std::string> seen;
    data::sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
    for (data::sbs_file().next(); records::errorcode() == 0; data::sbs_file().next())
      seen.push_back(std::string(data::SBS.SOFTWARE.trimmed()) + ":" + std::string(data::SBS.SYSTEMID.trimmed()));
    EXPECT_EQ(seen, c.installations);
    EXPECT_EQ(data::use_file().note(), "");
  }
}

// A file that cannot be created is as fatal as one that cannot be opened: here the
// current directory is gone, so nothing can be created in it.
TEST_F(OpenFilesTest, AFileThatCannotBeCreatedStopsTheRun) {
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove("../gone");
  press({key::Esc});
  const Outcome outcome = run(G_OPENFILES);
  ASSERT_TRUE(outcome.exit_code);
  EXPECT_NE(*outcome.exit_code, 0);
  ASSERT_EQ(screens_seen().size(), 1u);
  EXPECT_TRUE(shows(last_screen(), "SWCAT010: "));
  EXPECT_FALSE(data::pub_file().is_open());
}

// A file without write permission is read-only for every user, root included.
TEST_F(OpenFilesTest, AReadOnlyOrUnreadableFileStops) {
  for (auto perms : {std::filesystem::perms::owner_read, std::filesystem::perms::none}) {
    SCOPED_TRACE(int(perms));
    ASSERT_FALSE(run(G_OPENFILES).waiting);
    data::close_all_files();
    std::filesystem::permissions("SWREG010.DAT", perms);
    press({key::Esc});
    const Outcome outcome = run(G_OPENFILES);
    std::filesystem::permissions("SWREG010.DAT", std::filesystem::perms::owner_all);
    ASSERT_TRUE(outcome.exit_code);
    EXPECT_TRUE(shows(last_screen(), "SWREG010: FILE OPENED READ-ONLY"));
    EXPECT_FALSE(data::use_file().is_open());
    data::close_all_files();
  }
}

// Another program holds a file: shared use goes on as usual; a program that
// keeps the file to itself stops the run with a STOP naming the file, never with
// a hang or a crash.
TEST_F(OpenFilesTest, FilesHeldByAnotherProgram) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  struct Case {
    const char* name;
    const char* holder_sql;
    bool stops;
  };
  const Case kCases[] = {
      {"shared, in the middle of a write", "BEGIN IMMEDIATE;\n", false},
      {"kept to itself", "PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\nCOMMIT;\n", true},
  };
  ASSERT_FALSE(run(G_OPENFILES).waiting);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    data::close_all_files();
    std::FILE* holder = popen("sqlite3 SWCAT010.DAT >/dev/null 2>&1", "w");
    ASSERT_NE(holder, nullptr);
    // The shell runs its input in order: once it has written the file after the
    // statements, it holds what they took.
    std::fputs(c.holder_sql, holder);
    std::fputs(".output held.txt\n.print held\n.output\n", holder);
    std::fflush(holder);
    ASSERT_TRUE(test_support::wait_until([] { return read_file("held.txt") == "held\n"; }))
        << "the holder never took its lock";
    std::filesystem::remove("held.txt");

    press({key::Esc});
    const Outcome outcome = run(G_OPENFILES);
    std::fputs(".quit\n", holder);
    pclose(holder);
    EXPECT_EQ(outcome.exit_code.has_value(), c.stops);
    if (c.stops) {
      EXPECT_TRUE(shows(last_screen(), "SWCAT010: "));
      EXPECT_FALSE(data::pub_file().is_open());
    } else {
      EXPECT_TRUE(data::sbs_file().is_open());
    }
  }
}

}  // namespace
}  // namespace kel::shell
