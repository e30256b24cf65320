// Reports to the printer ports, with the ports pointed at files and commands.
#include "reports/printer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "reports/listings.h"
#include "reports/report_bytes.h"
#include "reports/report_fixture.h"
#include "services/screen/keys.h"

namespace kel::reports::testing {
namespace {

// Checks which names count as printer ports, sends the category listing to ports set up through
// KELVANOR_LPT variables, and checks how the time limit is read. PrinterTest points TMPDIR at a
// spool folder of its own, so a temporary file left behind by a hand-over shows there. Its print
// method connects a port, queues one key and produces the report: a key still pending afterwards
// means that no notice appeared, and a key gone means that one did. The settings live in the
// process environment, so they are taken out again after each test.
TEST(PrinterPort, OnlyTheFourPortNamesInAnyCase) {
  const std::pair<const char*, int> kCases[] = {{"LPT1", 1},  {"lpt4", 4}, {"Lpt2", 2},
                                                {"LPT5", 0},  {"LPT0", 0}, {"LPT", 0},
                                                {"LPT12", 0}, {"PRN", 0},  {"", 0}};
  for (auto [name, port] : kCases) EXPECT_EQ(printer_port(name), port) << name;
}

class PrinterTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The same categories as in the listings test, added in another order. The listing sorts them
    // by code, so the same golden file serves both.
    add_cat("DB", "Data Base");
    add_cat("WP", "Word Processing");
    add_cat("gr", "Graphics");
    add_cat("UT", "Utilities");
    spool_ = std::filesystem::current_path() / "spool";
    std::filesystem::create_directory(spool_);
    setenv("TMPDIR", spool_.c_str(), 1);
  }
  void TearDown() override {
    // Environment variables outlive the fixture, so a port left set here would still be connected
    // in the next test.
    for (int port = 1; port <= 4; ++port) unsetenv(("KELVANOR_LPT" + std::to_string(port)).c_str());
    unsetenv("TMPDIR");
    unsetenv("KELVANOR_PRINT_TIMEOUT");
    ReportTest::TearDown();
  }

  // The category listing to `port` connected as `setting`; a key for a notice.
  Outcome print(const char* port, const std::string& setting) {
    setenv((std::string("KELVANOR_") + port).c_str(), setting.c_str(), 1);
    keys().press('x');
    data::REPORT_DEVICE = port;
    return run([] { produce_report(swcatl_report(), false); });
  }
  bool spool_empty() const { return std::filesystem::is_empty(spool_); }
  // A shell script, executable.
  static void write_script(const std::string& name, const std::string& body) {
    write_file(name, "#!/bin/sh\n" + body + "\n");
    // This replaces the file's permissions with read, write and execute for the owner. The shell
    // needs read permission as well, to load the script.
    std::filesystem::permissions(name, std::filesystem::perms::owner_all);
  }

  std::filesystem::path spool_;
};

TEST_F(PrinterTest, APortSetToAFileReceivesTheWholeReportAppended) {
  const std::string report = golden("swcatl");
  ASSERT_FALSE(report.empty());
  // Taken before printing, so that the status line can be checked to give back what it covered.
  const std::string row_25 = screen::grid().row_text(25);
  for (int run = 1; run <= 2; ++run) {
    const Outcome outcome = print("LPT2", "./printed.txt");
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    // Each run queues one key that nothing reads, so 1 is pending after the first run and 2 after
    // the second.
    EXPECT_EQ(keys().pending(), size_t(run));  // no notice took a key
    // "Handing the report to LPT2..." is gone with the status line.
    EXPECT_EQ(screen::grid().row_text(25), row_25);
  }
  EXPECT_TRUE(same_bytes(read_file("printed.txt"), report + report));
  // The port's name must not be taken for the name of a disk file.
  EXPECT_FALSE(exists("LPT2"));
  EXPECT_TRUE(spool_empty());
  EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), "LPT2");
}

TEST_F(PrinterTest, TheCancelNoticeGoesToThePrinterWithTheReport) {
  setenv("KELVANOR_LPT4", "./printed.txt", 1);
  // Ctrl-Esc arrives only after a key poll, so the report is already under way when it is
  // cancelled.
  keys().press_after_polls(key::CtrlEsc, 1);
  data::REPORT_DEVICE = "LPT4";
  produce_report(swcatl_report(), false);
  EXPECT_TRUE(same_bytes(read_file("printed.txt"), golden("swcatl_cancelled")));
  EXPECT_FALSE(exists("LPT4"));
}

TEST_F(PrinterTest, APortSetToACommandGetsTheReportOnItsInputWithoutAShell) {
  // A shell would run the touch and create "injected". Split at blanks instead, the text gives tee
  // the plain arguments "$(touch" and "injected)", so no file of the checked name appears.
  const Outcome outcome = print("LPT1", "tee printed.txt $(touch injected)");
  EXPECT_FALSE(outcome.waiting || outcome.exit_code);
  EXPECT_TRUE(same_bytes(read_file("printed.txt"), golden("swcatl")));
  EXPECT_FALSE(exists("injected"));
  EXPECT_TRUE(spool_empty());
}

TEST_F(PrinterTest, AJobThatIsNotPrintedIsToldInWords) {
  struct Case {
    const char* name;
    const char* setting;
    const char* told;
  };
  // Each text is only the start of the notice. What follows can be the command's own wording, as
  // with cat's complaint, which may differ between systems.
  const Case kCases[] = {
      {"the spooler refuses the job", "cat /no/such/file",
       "The report was not printed. LPT3: cat /no/such/file refused the job (exit status 1): cat: "
       "/no/such/file"},
      {"the spooler is missing", "kelvanor-no-such-spooler -d office",
       "The report was not printed. LPT3: cannot run kelvanor-no-such-spooler (No such file or directory)"},
      {"the device cannot be written", "./no-such-folder/lp0",
       "The report was not printed. LPT3: cannot write ./no-such-folder/lp0 (No such file or directory)"},
      {"a folder", "./spool", "The report was not printed. LPT3: ./spool is a folder, not a file, device or program"},
      {"a program whose name holds a blank", "./my printer/print.sh",
       "The report was not printed. LPT3: cannot run ./my printer/print.sh: a program to run may have no blank in "
       "its name"},
      {"the log of a data file", "./SWCAT010.DAT-wal",
       "The report was not printed. LPT3: cannot overwrite a data file (./SWCAT010.DAT-wal)"},
  };
  // The script really exists and can be run, so its setting is refused for the blank in its name
  // and not because the file is missing.
  std::filesystem::create_directory("my printer");
  write_script("my printer/print.sh", "cat > printed.txt");
  const std::string log = read_file("SWCAT010.DAT-wal");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = print("LPT3", c.setting);
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    EXPECT_EQ(keys().pending(), 0u);  // the notice waited for its key
    EXPECT_EQ(notice().substr(0, std::string_view(c.told).size()), c.told);
    EXPECT_TRUE(spool_empty());
    // A job that fails to print is told to the user in the notice, but ACTION_CODE stays 0 as for
    // a report that was printed.
    EXPECT_EQ(data::ACTION_CODE, 0);
  }
  // Nothing was written, so the script with the blank in its name never ran.
  EXPECT_FALSE(exists("printed.txt"));
  // Compared inside EXPECT_TRUE, which keeps the log's bytes out of a failure message.
  EXPECT_TRUE(read_file("SWCAT010.DAT-wal") == log);
}

// "/usr/bin/lpr" names a command as often as "lpr" does: the program runs, and its
// file is left as it was.
TEST_F(PrinterTest, APortSetToAProgramsPathRunsTheProgram) {
  // The report comes in on standard input and goes to the file named by the first argument, so the
  // test also proves that arguments are passed on.
  write_script("print.sh", "cat > \"$1\"");
  const std::string script = read_file("print.sh");
  const std::string here = std::filesystem::current_path().string();
  // The program is named by a relative path, a full path and a path through the parent folder. The
  // second setting has two blanks before the argument: if they produced an empty word, that would
  // become the script's first argument and printed.txt would not be written.
  const std::string kSettings[] = {"./print.sh printed.txt", here + "/print.sh  printed.txt",
                                   "../" + std::filesystem::current_path().filename().string() + "/print.sh printed.txt"};
  size_t runs = 0;
  for (const std::string& setting : kSettings) {
    SCOPED_TRACE(setting);
    // Without this, the output of an earlier run could pass for that of a program that never ran.
    std::filesystem::remove("printed.txt");
    const Outcome outcome = print("LPT1", setting);
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    EXPECT_EQ(keys().pending(), ++runs);  // no notice took a key
    EXPECT_TRUE(same_bytes(read_file("printed.txt"), golden("swcatl")));
    // The setting must not be treated as a file to append to, which would add the report to the
    // script.
    EXPECT_EQ(read_file("print.sh"), script);
    EXPECT_TRUE(spool_empty());
  }
}

// A port that does not take its job holds the program only until the user gives up
// with Ctrl-Esc, or the time limit passes: the command is then ended.
TEST_F(PrinterTest, AHangingJobIsAbandonedAtCtrlEscOrAfterTheTimeLimit) {
  for (const char* code : {"DB", "WP", "GR", "UT"}) {  // no record: every key poll is the hand-over's
    data::CAT.CATEGORY = code;
    // The get makes the record current, and erase then removes it. GR finds the category that was
    // added as "gr".
    data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
    data::cat_file().erase();
    ASSERT_EQ(records::errorcode(), 0) << code << ": " << records::error();
  }
  // The shell writes its own process id, and exec then turns that same process into sleep. Without
  // exec, sleep would be a child with another id, and the check at the end would not look at it.
  write_script("hang.sh", "echo $$ > hang.pid\nexec sleep 60");
  mkfifo("fifo", 0600);  // no reader: the write waits
  struct Case {
    const char* setting;
    const char* timeout;  // KELVANOR_PRINT_TIMEOUT
    bool ctrl_esc;
    const char* told;
  };
  // The Ctrl-Esc cases have a limit of 30 seconds, so the key comes first. The others have 1
  // second and no Ctrl-Esc, so only the limit can end them.
  const Case kCases[] = {
      {"./hang.sh", "30", true, "the job was abandoned at Ctrl-Esc and ./hang.sh was ended"},
      {"./hang.sh", "1", false, "the job was abandoned after 1 second (KELVANOR_PRINT_TIMEOUT) and ./hang.sh was ended"},
      {"./fifo", "30", true, "the job was abandoned at Ctrl-Esc and the writing to ./fifo was ended"},
      {"./fifo", "1", false, "the job was abandoned after 1 second (KELVANOR_PRINT_TIMEOUT) and the writing to ./fifo was ended"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.setting) + (c.ctrl_esc ? ", Ctrl-Esc" : ", time limit"));
    // Only hang.sh writes this file. With an old one left in place, the fifo cases would check a
    // process that is not theirs.
    std::filesystem::remove("hang.pid");
    setenv("KELVANOR_PRINT_TIMEOUT", c.timeout, 1);
    setenv("KELVANOR_LPT1", c.setting, 1);
    if (c.ctrl_esc) keys().press_after_polls(key::CtrlEsc, 3);
    keys().press('x');  // for the notice
    data::REPORT_DEVICE = "LPT1";
    const Outcome outcome = run([] { produce_report(swcatl_report(), false); });
    unsetenv("KELVANOR_PRINT_TIMEOUT");
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    EXPECT_EQ(notice(), "The report was not printed. LPT1: " + std::string(c.told));
    // The status line still stands on the last screen, under the notice.
    EXPECT_EQ(last_screen().text(25, 1, 80), center("Handing the report to LPT1...  [Ctrl-Esc] to Abandon", 80));
    EXPECT_TRUE(spool_empty());
    pid_t pid = 0;
    if (std::ifstream("hang.pid") >> pid) {
      // Signal 0 delivers nothing and only asks whether the process exists. It would still succeed
      // for an ended process that nobody has waited for, so the command must have been collected
      // as well as ended.
      EXPECT_NE(kill(pid, 0), 0) << "the command still runs";
    }
  }
}

TEST(PrintTimeout, AWholeNumberOfSecondsAboveZeroElseSixty) {
  // Blanks around the number are allowed, but anything else after it, as in "5s", makes the whole
  // value count as invalid. The last value is too large for an int and also gives 60 instead of
  // wrapping round.
  const std::pair<const char*, int> kCases[] = {{"5", 5},    {" 120 ", 120}, {"0", 60},  {"-3", 60},
                                                {"abc", 60}, {"5s", 60},     {"", 60}, {"99999999999", 60}};
  for (auto [value, seconds] : kCases) {
    setenv("KELVANOR_PRINT_TIMEOUT", value, 1);
    EXPECT_EQ(print_timeout().count(), seconds) << value;
  }
  // Checks the default when the variable is absent, and leaves the environment clean, as this test
  // has no fixture to do it.
  unsetenv("KELVANOR_PRINT_TIMEOUT");
  EXPECT_EQ(print_timeout().count(), 60);
}

}  // namespace
}  // namespace kel::reports::testing
