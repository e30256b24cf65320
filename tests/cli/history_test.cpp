// kelvanor history: the changes newest first with their changed fields, chosen by
// table, key, date and user, or as CSV; reading writes nothing; pruning removes the
// older entries only.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_fixture.h"
#include "services/records/history.h"

namespace kel::cli::testing {
namespace {

// Runs the history command on changes made both in this process and by an import, and compares its
// lines with the parts that vary between runs taken out. The helpers work in steps: without_times
// cuts the time from each line, and changes then cuts what stands before the command. The change
// number is left in, so a test that compares whole lines has to mask it itself.
class HistoryTest : public CliTest {
 protected:
  // The lines of a run, each without its time (the first 21 characters).
  static std::vector<std::string> without_times(const std::string& out) {
    std::vector<std::string> lines;
    // A line counts once its newline is found, so empty output gives no lines and the tests can
    // use the size as the number of entries.
    for (size_t from = 0, end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
      // The cut is limited to the line's own length: a line of 5 characters gives an empty string,
      // where a fixed 21 would make the count wrap below zero and take in text of later lines.
      lines.push_back(out.substr(from + std::min<size_t>(21, end - from), end - from - std::min<size_t>(21, end - from)));
    }
    return lines;
  }
  // The command and what follows it on each line.
  static std::vector<std::string> changes(const std::string& out) {
    std::vector<std::string> lines = without_times(out);
    // The first double blank ends what precedes the command, so two more characters on is where
    // the command starts.
    for (std::string& l : lines) l = l.substr(l.find("  ") + 2);
    return lines;
  }
};

TEST_F(HistoryTest, TheChangesNewestFirstChosenByTheOptions) {
  add_cat("WP", "Word Processing");
  add_pub("MSOFT", "Microsoft");
  add_package("WORD", "Word for DOS", 'S', 0, "MSOFT", "WP", reports::testing::k5March1993, 495);
  add_use("PC1", "Front desk");
  add_sbs("WORD", "PC1");
  data::CAT.CATEGORY = "WP";
  // The record is read by its key before it is changed, so put rewrites that record and the entry
  // lists DESCRIPTION alone, CATEGORY being the same before and after.
  data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
  data::CAT.DESCRIPTION = "Words";
  data::cat_file().put();
  ASSERT_EQ(records::errorcode(), 0);
  write_file("in.csv", "CATEGORY,DESCRIPTION\r\nDB,Data Base\r\n");
  // The import runs as a process of its own, and its entry carries the command name import where
  // those written by this process carry kelvanor.
  ASSERT_EQ(kelvanor("import in.csv --table categories").exit_code, 0);

  struct Case {
    const char* options;
    std::vector<std::string> lines;
  };
  // The key "word" is matched without regard to case, and finds both the package WORD and the
  // installation WORD/PC1, whose key merely begins with it. USERS is absent from the package's
  // entry because it stayed 0, while PURCHASECOST went from 0 to 495.
  const Case kCases[] = {
      {"--table categories",
       {"import  categories DB  ADD  change N: CATEGORY:  -> DB; DESCRIPTION:  -> Data Base",
        "kelvanor  categories WP  PUT  change N: DESCRIPTION: Word Processing -> Words",
        "kelvanor  categories WP  ADD  change N: CATEGORY:  -> WP; DESCRIPTION:  -> Word Processing"}},
      {"--key word",
       {"kelvanor  installations WORD/PC1  ADD  change N: SOFTWARE:  -> WORD; SYSTEMID:  -> PC1",
        "kelvanor  software WORD  ADD  change N: NICKNAME:  -> WORD; PRODUCT:  -> Word for DOS; VERSION:  -> 1.0; "
        "LICENSE:  -> S; AUTHOR:  -> MSOFT; REGISTERNO:  -> R-WORD; PURCHASEDATE:  -> 1993-03-05; "
        "PURCHASECOST: 0 -> 495; VENDORID:  -> EGGHEAD; CATEGORY:  -> WP"}},
      {"--key PC1 --table systems", {"kelvanor  systems PC1  ADD  change N: SYSTEMID:  -> PC1; DESCRIPTION:  -> Front desk"}},
      {"--since 2099-01-01", {}},
      {"--user nobody-at-all --table categories", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    const Result r = kelvanor(std::string("history ") + c.options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines = changes(r.out);
    // Puts N for the digits between "change " and the colon, so "change 12:" becomes "change N:"
    // and the expected lines hold whatever number was given.
    for (std::string& l : lines) l.replace(l.find("change ") + 7, l.find(':', l.find("change ")) - l.find("change ") - 7, "N");
    EXPECT_EQ(lines, c.lines);
  }
  const Result mine = kelvanor("history --since 2000-01-01 --user " + records::history::os_user());
  // Seven entries: five records added, one changed by put and one added by the import.
  EXPECT_EQ(without_times(mine.out).size(), 7u) << mine.out;

  const Result csv = kelvanor("history --csv --table categories --key DB");
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  const std::string header = "time,change,user,server_user,command,table,record,key,kind,field,before,after\r\n";
  ASSERT_EQ(csv.out.substr(0, header.size()), header);
  // The CSV has a row for each changed field. The text searched for starts after the user, so
  // time, change number and user may vary; the empty server_user and the empty value before the
  // add are part of it.
  EXPECT_NE(csv.out.find(",,import,categories,2,DB,ADD,DESCRIPTION,,Data Base\r\n"), std::string::npos) << csv.out;

  for (const char* wrong : {"--since yesterday", "--table licences", "--prune-before 2020-13-01"}) {
    EXPECT_EQ(kelvanor(std::string("history ") + wrong).exit_code, 2) << wrong;
  }
}

TEST_F(HistoryTest, ReadingCommandsWriteNothingAndAnOldFileGainsItsTableWhenOpenedToWrite) {
  add_cat("WP", "Word Processing");
  // Without this table the file is like one made before history was kept.
  sql("SWCAT010.DAT", "DROP TABLE kelvanor_history");
  const std::string before = read_file("SWCAT010.DAT");
  const Result r = kelvanor("history");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("categories"), std::string::npos);
  const Result exported = kelvanor("export out.csv --table categories");
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  // Comparing the bytes of the whole file would show even an empty history table created by one of
  // the two commands.
  EXPECT_EQ(read_file("SWCAT010.DAT"), before) << "a command that only reads keeps the old file as it is";
  // Opening the file to write creates the table again, so the add that follows has somewhere to
  // record its entry.
  reopen();
  add_cat("DB", "Data Base");
  EXPECT_NE(kelvanor("history --table categories").out.find("categories DB  ADD"), std::string::npos);
}

// A directory without the data files (a mistyped --dir) has no history to show:
// told, not an empty success.
TEST_F(HistoryTest, ADirectoryWithoutTheDataFilesIsTold) {
  std::filesystem::create_directory("empty");
  for (const char* command : {"--dir empty history", "--dir empty history --prune-before 2020-01-01"}) {
    SCOPED_TRACE(command);
    const Result r = kelvanor(command);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("FILE NOT FOUND"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(HistoryTest, PruningRemovesTheOlderEntriesOnly) {
  add_cat("WP", "Word Processing");
  add_cat("DB", "Data Base");
  // Moves the WP entry to time 0, before the 1990 limit, while the DB entry keeps the time of this
  // run and must survive.
  sql("SWCAT010.DAT", "UPDATE kelvanor_history SET AT = 0 WHERE KEY = 'WP'");
  const Result pruned = kelvanor("history --prune-before 1990-01-01");
  EXPECT_EQ(pruned.exit_code, 0) << pruned.err;
  EXPECT_EQ(pruned.out, "Removed 1 history entry made before 1990-01-01.\n");
  const Result left = kelvanor("history --table categories");
  EXPECT_EQ(changes(left.out).size(), 1u) << left.out;
  EXPECT_NE(left.out.find("categories DB"), std::string::npos);
}

}  // namespace
}  // namespace kel::cli::testing
