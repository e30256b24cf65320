// kelvanor report: the same bytes as the screens write to a disk file, and the
// files left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_fixture.h"
#include "reports/catalogue.h"
#include "reports/limits.h"
#include "reports/listings.h"
#include "reports/special_reports.h"

namespace kel::cli::testing {
namespace {

using ReportCliTest = CliTest;

// 5 March 1993, 2:07 PM, the clock of the report fixture, read as UTC.
constexpr const char* kFixedClock = "SOURCE_DATE_EPOCH=731340420 ";

TEST_F(ReportCliTest, EachReportEqualsTheScreensDiskFile) {
  add_sound_inventory();
  add_use("\x90" "COLE", "School");  // ÉCOLE in the PC character set
  add_sbs("WORD", "\x90" "COLE");
  struct Case {
    const char* name;  // and the limits, for SWSUPLU
    const reports::ReportDef& def;
    const char* from = "";  // as typed in the limits window
    const char* to = "";
    const char* shows = "";  // a line the report must hold
  };
  const Case kCases[] = {
      {"swcatl", reports::swcatl_report()},
      {"SWPUBL", reports::swpubl_report()},
      {"SwRegL", reports::swregl_report()},
      {"swusel", reports::swusel_report()},
      {"swregrc", reports::swregrc_report()},
      {"swregrp", reports::swregrp_report()},
      {"swusers", reports::swusers_report()},
      {"swuseru", reports::swuseru_report()},
      {"swsupls", reports::swsupls_report()},
      {"swsuplu", reports::swsuplu_report()},
      {"swsuplu --from PC1 --to pc2", reports::swsuplu_report(), "PC1", "pc2"},
      {"swsuplu --to LAB", reports::swsuplu_report(), "", "LAB"},
      // Limits given in UTF-8 are the window's PC characters.
      {"swsuplu --from \u00C9COLE --to \u00C9COLE", reports::swsuplu_report(), "\x90" "COLE", "\x90" "COLE",
       "School"},
      {"swregrv", reports::swregrv_report()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    reopen();
    const reports::Limits limits = reports::limits_as_typed(c.from, c.to);
    data::LIMIT_FROM = limits.from;
    data::LIMIT_TO = limits.to;
    const std::string from_screens = produce_to_disk(c.def, "SCREENS.TXT");
    ASSERT_FALSE(from_screens.empty());
    EXPECT_NE(from_screens.find(c.shows), std::string::npos) << from_screens;
    const Result to_stdout = kelvanor(std::string("report ") + c.name, kFixedClock);
    EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.out, from_screens);
    const Result to_file = kelvanor(std::string("report ") + c.name + " --output cli.txt", kFixedClock);
    EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
    EXPECT_EQ(read_file("cli.txt"), from_screens);
  }
}

// A value on file holding control bytes (written by another tool) prints them as
// blanks: nothing stored steers the terminal or printer the report goes to, and the
// report's own CR, LF and FF are where they were.
TEST_F(ReportCliTest, ControlBytesOnFilePrintAsBlanks) {
  const std::string stored("x\x1B[31mRED\x1B]0;T\x07\r\n\f\x7F\xFF\x00z\x82", 23);
  std::string blanked = stored;
  for (char& c : blanked)
    if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F || uint8_t(c) == 0xFF) c = ' ';
  add_cat("WP", stored);
  const Result hostile = kelvanor("report swcatl", kFixedClock);
  reopen();
  data::CAT.CATEGORY = "WP";
  data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
  data::CAT.DESCRIPTION = blanked;
  data::cat_file().put();
  ASSERT_EQ(records::errorcode(), 0) << records::error();
  const Result clean = kelvanor("report swcatl", kFixedClock);
  ASSERT_EQ(hostile.exit_code, 0) << hostile.err;
  EXPECT_EQ(hostile.out, clean.out);
  EXPECT_NE(clean.out.find("x [31mRED ]0;T       z\x82"), std::string::npos) << clean.out;
}

TEST_F(ReportCliTest, RefusalsAndFailures) {
  add_sound_inventory();
  struct Case {
    const char* args;
    int exit_code;
    const char* told;
  };
  const Case kCases[] = {
      {"report swnone", 2, "no report named swnone"},
      {"report swcatl --from A", 2, "takes no limits"},
      {"report swsuplu --from 'A\u20AC'", 2, "--from: character 2 is outside the PC character set"},
      {"report swsuplu --to \"$(printf 'A\\033')\"", 2, "--to: character 2 stands for the control byte 1B"},
      {"report swsuplu --to ABCDEFGHI", 2, "--to: longer than a system/user id (8 characters)"},
      {"report swcatl --output swreg010.dat", 2, "cannot end with \".DAT\""},
      {"report swcatl --output SWREG010.DAT-wal", 2, "cannot end with \".DAT\""},
      {"report swcatl --dir nowhere", 3, "nowhere: No such file or directory"},
      {"report swcatl --output no/such/dir/out.txt", 3, "no/such/dir/out.txt"},
      // The report is written straight to standard output, and a write that fails is told.
      {"report swcatl >/dev/full", 3, "standard output: No space left on device"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const Result r = kelvanor(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(exists("swreg010.dat"));
}

TEST_F(ReportCliTest, TheProgramsOwnFilesAreNeverReplaced) {
  add_sound_inventory();
  data::close_all_files();
  { std::ofstream("ERROR.LOG") << "an earlier failure\r\n"; }
  std::filesystem::create_hard_link("SWCAT010.DAT", "categories.txt");
  std::filesystem::create_directory("elsewhere");
  const std::string log = read_file("ERROR.LOG");
  const std::string kBinary = "'" KELVANOR_BINARY "' ";
  for (const std::string& command : {kBinary + "report swcatl --output ERROR.LOG",
                                     kBinary + "report swcatl --output categories.txt",
                                     "(cd elsewhere && " + kBinary + "report swcatl --dir .. --output ../ERROR.LOG)"}) {
    SCOPED_TRACE(command);
    const Result r = kelvanor_free(command);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("is one of the program's own files"), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_file("ERROR.LOG"), log);
}

// A pipe to another program is written through, not replaced by a file renamed
// over it (nor would a device be).
TEST_F(ReportCliTest, AFifoIsWrittenThroughNotReplaced) {
  add_sound_inventory();
  const std::string from_screens = produce_to_disk(reports::swcatl_report(), "SCREENS.TXT");
  const Result r = kelvanor_free("mkfifo pipe && { cat pipe >got.txt & } && " + std::string(kFixedClock) + "'" +
                                 KELVANOR_BINARY "' report swcatl --output pipe; status=$?; wait; exit $status");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
  EXPECT_EQ(read_file("got.txt"), from_screens);
}

TEST_F(ReportCliTest, AFileThatNeedsRepairIsToldAndLeftAlone) {
  add_sound_inventory();
  sql("SWSBS010.DAT", "DROP INDEX SBS_BY_SYSTEMID");
  const std::string before = read_file("SWSBS010.DAT");
  const Result r = kelvanor("report swusers");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("SWSBS010.DAT: KEY FILE MUST BE REBUILT; start kelvanor to repair it"), std::string::npos)
      << r.err;
  EXPECT_EQ(read_file("SWSBS010.DAT"), before);
}

// A table page that reads as fewer rows than it holds, in the file the report walks
// or in one it looks records up in: the report fails, and no output file is left.
// A report that never reads the file is not misled by it. Both in a small file
// (checked at once, on the reads' own connection) and a larger one (checked on a
// connection and thread of its own, beside the reads).
class DamagedFileTest : public CliTest, public ::testing::WithParamInterface<int> {};

TEST_P(DamagedFileTest, AFileThatReadsAsFewerRecordsThanItHoldsFailsTheReportsThatReadIt) {
  add_cat("WP", "Word Processing");
  add_many(data::use_file(), &data::USE, GetParam(), [](int i) {
    data::USE.SYSTEMID = "S" + std::to_string(10000 + i);
    data::USE.DESCRIPTION = "System number " + std::to_string(i);
  });
  add_sbs("WORD", "S10100");
  data::close_all_files();
  damage_second_leaf("SWUSE010.DAT", "USE");
  for (const char* command : {"report swusel --output out.txt", "report swusel", "report swsuplu --output out.txt"}) {
    SCOPED_TRACE(command);
    const Result r = kelvanor(command);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("SWUSE010.DAT: INVALID DATA FILE"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("out.txt"));
  }
  EXPECT_EQ(kelvanor("report swcatl --output out.txt").exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarger, DamagedFileTest, ::testing::Values(200, 2000),
                         [](const ::testing::TestParamInfo<int>& systems) {
                           return std::to_string(systems.param) + "Systems";
                         });

TEST_F(ReportCliTest, AMissingFileIsAnErrorNotANewFile) {
  data::close_all_files();
  std::remove("SWPUB010.DAT");
  const Result r = kelvanor("report swregl");  // which looks publishers up
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("SWPUB010.DAT: FILE NOT FOUND"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("SWPUB010.DAT"));
}

// A report opens only the files it reads: without the others it gives the bytes
// the screens give with all five, and their absence is none of its business.
TEST_F(ReportCliTest, AReportNeedsOnlyTheFilesItReads) {
  add_sound_inventory();
  const reports::Limits unbounded = reports::limits_as_typed("", "");
  data::LIMIT_FROM = unbounded.from;
  data::LIMIT_TO = unbounded.to;
  std::vector<std::string> from_screens;
  for (const reports::CatalogueEntry& report : reports::report_catalogue())
    from_screens.push_back(produce_to_disk(report.definition(), "SCREENS.TXT"));
  data::close_all_files();
  const auto files = data::data_files();
  std::filesystem::create_directory("aside");
  for (size_t r = 0; r < reports::kReportCount; ++r) {
    const reports::CatalogueEntry& report = reports::report_catalogue()[r];
    SCOPED_TRACE(report.name);
    std::vector<std::string> moved;
    for (size_t i = 0; i < files.size(); ++i) {
      if (report.reads & (data::FileSet(1) << i)) continue;
      moved.emplace_back(files[i]->layout().file_name);
      std::filesystem::rename(moved.back(), "aside/" + moved.back());
    }
    const Result run = kelvanor("report " + std::string(report.name) + " --output some.txt", kFixedClock);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_file("some.txt"), from_screens[r]);
    for (const std::string& file : moved) std::filesystem::rename("aside/" + file, file);
  }
}

}  // namespace
}  // namespace kel::cli::testing

namespace kel::cli::testing {
namespace {

TEST_F(ReportCliTest, ReportsExportsAndChecksLeaveTheDataFilesAsTheyWere) {
  add_sound_inventory();
  data::close_all_files();
  auto bytes = [&] {
    std::string all;
    for (const char* name : {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT", "SWSBS010.DAT"})
      all += read_file(name);
    return all;
  };
  const std::string before = bytes();
  for (const char* args : {"report swregrc", "report swregrp", "report swsuplu", "export x.csv -t software",
                           "check"}) {
    SCOPED_TRACE(args);
    EXPECT_NE(kelvanor(args).exit_code, 3);
    EXPECT_EQ(bytes(), before);
  }
  // They end without closing what they read: a writer then opens and changes the
  // files, and the next report reads the change.
  reopen();
  add_cat("ZZ", "Written after the readers");
  EXPECT_NE(kelvanor("report swcatl").out.find("Written after the readers"), std::string::npos);
}

}  // namespace
}  // namespace kel::cli::testing
