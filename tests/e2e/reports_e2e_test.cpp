// The reports from the main menu of the real program in a terminal: a listing to a
// disk file, to a printer port pointed at a file, and to a spooler that refuses; the
// support listing by system/user through its limits window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/tmux_session.h"
#include "support/wait_until.h"

namespace kel::e2e {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A report with the date and time of its page header (columns 7 to 22 of its first
// line, after the opening CR) blanked.
std::string without_clock(std::string report) {
  if (report.size() > 23) report.replace(7, 16, 16, ' ');
  return report;
}

std::string expected(const std::string& golden) {
  return without_clock(
      read_file(std::filesystem::path(__FILE__).parent_path() / ".." / "reports" / "golden" / (golden + ".txt")));
}
// The category listing of an empty file.
std::string expected_listing() { return expected("swcatl_empty"); }

// Waits until `path` holds as many bytes as `size`.
bool wait_for_size(const std::filesystem::path& path, size_t size) {
  return test_support::wait_until([&] {
    std::error_code ec;
    return std::filesystem::file_size(path, ec) == size && !ec;
  });
}

class ReportsE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the program with `environment` (shell assignments) and runs the entry
  // `downs` below the first of the main menu, until `shown` is on the screen.
  bool open_entry(int downs, const std::string& shown, const std::string& environment = "") {
    session_ = std::make_unique<TmuxSession>(environment + " '" KELVANOR_BINARY "'; sleep 60");
    if (!session_->wait_for("Maintain Data Base")) {
      ADD_FAILURE() << "no main menu" << session_->dump();
      return false;
    }
    session_->repeat("Down", downs);
    session_->keys({"Enter"});
    if (!session_->wait_for(shown)) {
      ADD_FAILURE() << "no " << shown << session_->dump();
      return false;
    }
    return true;
  }
  // The destination window of "List Data Base", "Categories".
  bool open_destination(const std::string& environment = "") {
    return open_entry(7, "Software Category Listing", environment);
  }
  std::filesystem::path file(const std::string& name) const {
    return std::filesystem::path(session_->dir()) / name;
  }

  std::unique_ptr<TmuxSession> session_;
};

TEST_F(ReportsE2eTest, CategoriesToADiskFile) {
  if (!open_destination()) return;
  session_->type("D");
  session_->keys({"Enter"});
  session_->type("cats.txt");
  session_->keys({"Enter"});
  ASSERT_TRUE(session_->wait_for("Press <Enter> to begin"));
  session_->keys({"Enter"});
  const std::string expected = expected_listing();
  ASSERT_TRUE(wait_for_size(file("cats.txt"), expected.size())) << session_->dump();
  EXPECT_EQ(without_clock(read_file(file("cats.txt"))), expected);
  EXPECT_TRUE(session_->wait_until_gone("Press <Enter> to begin")) << session_->dump();
  EXPECT_TRUE(session_->shows("Maintain Data Base"));
}

TEST_F(ReportsE2eTest, CategoriesToAPrinterPortSetToAFile) {
  if (!open_destination("KELVANOR_LPT2=./printed.txt")) return;
  session_->keys({"Enter", "Right", "Enter", "Enter"});  // Printer, LPT2, begin
  const std::string expected = expected_listing();
  ASSERT_TRUE(wait_for_size(file("printed.txt"), expected.size())) << session_->dump();
  EXPECT_EQ(without_clock(read_file(file("printed.txt"))), expected);
  EXPECT_FALSE(std::filesystem::exists(file("LPT2")));
}

TEST_F(ReportsE2eTest, ASpoolerThatRefusesTheJobIsToldOnTheScreen) {
  if (!open_destination("KELVANOR_LPT1=false")) return;
  session_->keys({"Enter", "Enter", "Enter"});  // Printer, LPT1, begin
  ASSERT_TRUE(session_->wait_for("The report was not printed.")) << session_->dump();
  EXPECT_TRUE(session_->shows("Press any key to continue"));
  session_->type("x");
  EXPECT_TRUE(session_->wait_until_gone("The report was not printed.")) << session_->dump();
  EXPECT_TRUE(session_->shows("Maintain Data Base"));
}

TEST_F(ReportsE2eTest, TheSupportListingBySystemAsksForItsLimitsThenItsDestination) {
  if (!open_entry(9, "Limit this report by")) return;
  session_->keys({"Enter", "Enter"});  // both limits left blank
  ASSERT_TRUE(session_->wait_for("ZZZZZZZZ")) << session_->dump();
  session_->keys({"Enter"});
  ASSERT_TRUE(session_->wait_for("Software Support Listing by System/Users")) << session_->dump();
  session_->type("D");
  session_->keys({"Enter"});
  session_->type("support.txt");
  session_->keys({"Enter", "Enter"});
  // No installation at all: the page header, the end line and the footer.
  const std::string report = expected("swsuplu_none");
  ASSERT_TRUE(wait_for_size(file("support.txt"), report.size())) << session_->dump();
  EXPECT_EQ(without_clock(read_file(file("support.txt"))), report);
}

}  // namespace
}  // namespace kel::e2e
