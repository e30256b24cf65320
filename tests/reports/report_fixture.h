// Each report case runs in a fresh temporary directory on the headless terminal,
// with the five data files created empty and the clock fixed at 5 March 1993,
// 2:07 in the afternoon.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "data/globals.h"
#include "data/records.h"
#include "reports/report_frame.h"
#include "services/calendar.h"
#include "services/records/error_state.h"
#include "shell/shell_fixture.h"

namespace kel::reports::testing {

constexpr int32_t k5March1993 = 70194;

// A golden report file of tests/reports/golden.
inline std::string golden(const std::string& name) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "golden" / (name + ".txt"),
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReportTest : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (auto file : {data::cat_file, data::pub_file, data::reg_file, data::use_file, data::sbs_file}) {
      file().create();
      ASSERT_EQ(records::errorcode(), 0) << records::error();
    }
    fix_clock(Clock{k5March1993, 14, 7, 0});
  }

  static void add_cat(std::string_view code, std::string_view description) {
    data::cat_file().clear();
    data::CAT.CATEGORY = code;
    data::CAT.DESCRIPTION = description;
    data::cat_file().add();
    ASSERT_EQ(records::errorcode(), 0) << records::error();
  }
  static void add_use(std::string_view id, std::string_view description) {
    data::use_file().clear();
    data::USE.SYSTEMID = id;
    data::USE.DESCRIPTION = description;
    data::use_file().add();
    ASSERT_EQ(records::errorcode(), 0) << records::error();
  }
  // Whether any row of a screen holds `text`.
  static bool shows(const screen::Grid& grid, std::string_view text) {
    for (int row = 1; row <= screen::kRows; ++row)
      if (grid.row_text(row).find(text) != std::string::npos) return true;
    return false;
  }

  // Produces the report to a disk file, as if the user had chosen Disk and the
  // name, and returns what the file holds.
  std::string produce_to_disk(const ReportDef& def, std::string_view name = "OUT.TXT") {
    data::REPORT_DEVICE = name;
    produce_report(def, false);
    return read_file(std::string(trim(name.starts_with("+") ? name.substr(1) : name)));
  }
};

}  // namespace kel::reports::testing
