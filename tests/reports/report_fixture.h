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

// Empties a data file: CREATE never replaces a file, so the old one goes first.
inline void empty_file(records::IndexedFile& file) {
  file.close();
  records::IndexedFile::remove(std::string(file.layout().file_name));
  file.create();
}

// A golden report file of tests/reports/golden.
inline std::string golden(const std::string& name) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "golden" / (name + ".txt"),
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReportTest : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    shell::testing::ShellTest::SetUp();
    for (auto file : {data::cat_file, data::pub_file, data::reg_file, data::use_file, data::sbs_file}) {
      file().create();
      ASSERT_EQ(records::errorcode(), 0) << records::error();
    }
    fix_clock(Clock{k5March1993, 14, 7, 0});
  }

  // ADD of one record, its buffer cleared and then filled by `fill`.
  template <typename Fill>
  static void add(records::IndexedFile& file, Fill fill) {
    file.clear();
    fill();
    file.add();
    ASSERT_EQ(records::errorcode(), 0) << records::error();
  }
  static void add_cat(std::string_view code, std::string_view description) {
    add(data::cat_file(), [&] { data::CAT = {code, description}; });
  }
  static void add_use(std::string_view id, std::string_view description) {
    add(data::use_file(), [&] { data::USE = {id, description}; });
  }
  static void add_sbs(std::string_view software, std::string_view system_id) {
    add(data::sbs_file(), [&] { data::SBS = {software, system_id}; });
  }
  static void add_pub(std::string_view nick, std::string_view name, std::string_view a1, std::string_view a2,
                      std::string_view city, std::string_view state, std::string_view zip,
                      std::string_view sales, std::string_view support, std::string_view fax,
                      std::string_view bbs) {
    add(data::pub_file(), [&] { data::PUB = {nick, name, a1, a2, city, state, zip, sales, support, fax, bbs}; });
  }
  static void add_package(std::string_view nick, std::string_view product, std::string_view version,
                          char license, int16_t users, std::string_view author, std::string_view regno,
                          int32_t date, int32_t cost, std::string_view vendor, std::string_view category) {
    add(data::reg_file(), [&] {
      data::RegRecord& r = data::REG;
      r.NICKNAME = nick;
      r.PRODUCT = product;
      r.VERSION = version;
      r.LICENSE = std::string_view(&license, 1);
      r.USERS = users;
      r.AUTHOR = author;
      r.REGISTERNO = regno;
      r.PURCHASEDATE = date;
      r.PURCHASECOST = cost;
      r.VENDORID = vendor;
      r.CATEGORY = category;
    });
  }

  // Whether any row of a screen holds `text`.
  static bool shows(const screen::Grid& grid, std::string_view text) {
    for (int row = 1; row <= screen::kRows; ++row)
      if (grid.row_text(row).find(text) != std::string::npos) return true;
    return false;
  }

  // The message of the notice box on the last screen, its lines joined by blanks.
  std::string notice() const {
    std::string text;
    const screen::Grid& grid = last_screen();
    for (int row = 1; row <= screen::kRows; ++row) {
      if (grid.at(row, 16).ch != 0xBA) continue;  // the box's double frame
      const std::string shown = grid.text(row, 18, 46);
      const std::string_view line = trim(shown);
      if (line.empty() || line == "Press any key to continue") continue;
      text += (text.empty() ? "" : " ") + std::string(line);
    }
    return text;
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
