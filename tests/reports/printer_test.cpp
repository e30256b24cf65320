// Reports to the printer ports, with the ports pointed at files and commands.
#include "reports/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "reports/listings.h"
#include "reports/report_bytes.h"
#include "reports/report_fixture.h"
#include "services/screen/keys.h"

namespace kel::reports::testing {
namespace {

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
    add_cat("DB", "Data Base");
    add_cat("WP", "Word Processing");
    add_cat("gr", "Graphics");
    add_cat("UT", "Utilities");
    spool_ = std::filesystem::current_path() / "spool";
    std::filesystem::create_directory(spool_);
    setenv("TMPDIR", spool_.c_str(), 1);
  }
  void TearDown() override {
    for (int port = 1; port <= 4; ++port) unsetenv(("KELVANOR_LPT" + std::to_string(port)).c_str());
    unsetenv("TMPDIR");
    ReportTest::TearDown();
  }

  // The category listing to `port` connected as `setting`; a key for a notice.
  Outcome print(const char* port, const char* setting) {
    setenv((std::string("KELVANOR_") + port).c_str(), setting, 1);
    keys().press('x');
    data::REPORT_DEVICE = port;
    return run([] { produce_report(swcatl_report(), false); });
  }
  // The notice's message, its lines joined by blanks.
  std::string notice() {
    std::string text;
    for (int row = 11; row <= 13; ++row) {
      const std::string shown = last_screen().text(row, 18, 46);
      const std::string_view line = trim(shown);
      if (!line.empty()) text += (text.empty() ? "" : " ") + std::string(line);
    }
    return text;
  }
  bool spool_empty() const { return std::filesystem::is_empty(spool_); }

  std::filesystem::path spool_;
};

TEST_F(PrinterTest, APortSetToAFileReceivesTheWholeReportAppended) {
  const std::string report = golden("swcatl");
  ASSERT_FALSE(report.empty());
  for (int run = 1; run <= 2; ++run) {
    const Outcome outcome = print("LPT2", "./printed.txt");
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    EXPECT_EQ(keys().pending(), size_t(run));  // no notice took a key
  }
  EXPECT_TRUE(same_bytes(read_file("printed.txt"), report + report));
  EXPECT_FALSE(exists("LPT2"));
  EXPECT_TRUE(spool_empty());
  EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), "LPT2");
}

TEST_F(PrinterTest, TheCancelNoticeGoesToThePrinterWithTheReport) {
  setenv("KELVANOR_LPT4", "./printed.txt", 1);
  keys().press_after_polls(key::CtrlEsc, 1);
  data::REPORT_DEVICE = "LPT4";
  produce_report(swcatl_report(), false);
  EXPECT_TRUE(same_bytes(read_file("printed.txt"), golden("swcatl_cancelled")));
  EXPECT_FALSE(exists("LPT4"));
}

TEST_F(PrinterTest, APortSetToACommandGetsTheReportOnItsInputWithoutAShell) {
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
  const Case kCases[] = {
      {"the spooler refuses the job", "cat /no/such/file",
       "The report was not printed. LPT3: cat /no/such/file refused the job (exit status 1): cat: "
       "/no/such/file"},
      {"the spooler is missing", "kelvanor-no-such-spooler -d office",
       "The report was not printed. LPT3: cannot run kelvanor-no-such-spooler (No such file or directory)"},
      {"the device cannot be written", "./no-such-folder/lp0",
       "The report was not printed. LPT3: cannot write ./no-such-folder/lp0 (No such file or directory)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = print("LPT3", c.setting);
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    EXPECT_EQ(keys().pending(), 0u);  // the notice waited for its key
    EXPECT_EQ(notice().substr(0, std::string_view(c.told).size()), c.told);
    EXPECT_TRUE(spool_empty());
    EXPECT_EQ(data::ACTION_CODE, 0);
  }
}

}  // namespace
}  // namespace kel::reports::testing
