// Each case runs in a fresh directory holding the five data files, filled through
// the record services; the program itself then runs as a separate process there,
// as a script would run it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "data/records.h"
#include "reports/report_fixture.h"
#include "services/records/error_state.h"
#include "support/run_command.h"

namespace kel::cli::testing {

class CliTest : public reports::testing::ReportTest {
 protected:
  using Result = test_support::CommandResult;
  // Runs `kelvanor args` (shell words) in the current directory with the data files
  // closed, so that the process sees them as a script would.
  // `environment` is shell assignments to put before the command ("A=1 ").
  Result kelvanor(const std::string& args, const std::string& environment = "") {
    return kelvanor_free(environment + "'" KELVANOR_BINARY "' " + args);
  }
  // Any shell command, run the same way.
  Result kelvanor_free(const std::string& shell_command) {
    data::close_all_files();
    return test_support::run_command(shell_command);
  }
  // Opens the five files again in this process, after a run of the program.
  static void reopen() {
    data::close_all_files();
    for (auto file : {data::cat_file, data::pub_file, data::reg_file, data::use_file, data::sbs_file}) {
      file().open();
      ASSERT_EQ(records::errorcode(), 0) << records::error();
    }
  }
  // Runs a statement on a data file through the sqlite3 shell (damage made on
  // purpose).
  static void sql(const std::string& file, const std::string& statement) {
    data::close_all_files();
    ASSERT_EQ(std::system(("sqlite3 " + file + " \"" + statement + "\"").c_str()), 0) << statement;
  }

  static void add_pub(std::string_view nick, std::string_view name) {
    add(data::pub_file(), [&] {
      data::PUB.NICKNAME = nick;
      data::PUB.FULLNAME = name;
    });
  }
  static void add_package(std::string_view nick, std::string_view product, char licence, int16_t users,
                          std::string_view author, std::string_view category, int32_t date = 0,
                          int32_t cost = 0) {
    add(data::reg_file(), [&] { set_package(nick, product, licence, users, author, category, date, cost); });
  }
  // The package in the REG buffer.
  static void set_package(std::string_view nick, std::string_view product, char licence, int16_t users,
                          std::string_view author, std::string_view category, int32_t date = 0,
                          int32_t cost = 0) {
    data::reg_file().clear();
    data::RegRecord& r = data::REG;
    r.NICKNAME = nick;
    r.PRODUCT = product;
    r.VERSION = "1.0";
    r.LICENSE = std::string_view(&licence, 1);
    r.USERS = users;
    r.AUTHOR = author;
    r.REGISTERNO = "R-" + std::string(nick);
    r.PURCHASEDATE = date;
    r.PURCHASECOST = cost;
    r.VENDORID = "EGGHEAD";
    r.CATEGORY = category;
  }
  // Adds `n` records in one go, record i made by `make(i)` in the file's buffer.
  static void add_many(records::IndexedFile& file, const void* buffer, int n, const std::function<void(int)>& make) {
    int i = 0;
    file.add_all([&](char* image) {
      if (i == n) return false;
      make(i++);
      std::memcpy(image, buffer, file.layout().record_length);
      return true;
    });
    ASSERT_EQ(records::errorcode(), 0) << records::error();
  }

  // Damages the second leaf page of `table` in data file `file` so that it claims
  // ten cells where it holds about a hundred: SQLite then reads fewer rows without
  // an error; only a structural check finds it.
  void damage_second_leaf(const std::string& file, const std::string& table) {
    const Result page = kelvanor_free("sqlite3 " + file + " \"SELECT pageno FROM dbstat WHERE name = '" + table +
                                      "' AND pagetype = 'leaf' LIMIT 1 OFFSET 1\"");
    ASSERT_EQ(page.exit_code, 0) << page.err;
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::streamoff page_size = 4096;  // SQLite's default, which CREATE keeps
    bytes.seekp((std::stol(page.out) - 1) * page_size + 3);
    bytes.write("\0\x0A", 2);
    ASSERT_TRUE(bytes.good());
  }

  // A small inventory that every form would accept: two categories, two
  // publishers, three packages, three systems, four installations, no licence
  // over-used.
  void add_sound_inventory() {
    add_cat("WP", "Word Processing");
    add_cat("DB", "Data Base");
    add_pub("BORLAND", "Borland International");
    add_pub("MSOFT", "Microsoft, \"the\" Corporation");
    add_use("PC1", "Front desk");
    add_use("PC2", "Accounts");
    add_use("LAB", "Laboratory Server");
    add_package("WORD", "Word for DOS", 'S', 0, "MSOFT", "WP", reports::testing::k5March1993, 495);
    add_package("DBASE", "dBASE IV", 'c', 2, "BORLAND", "DB", 0, 795);
    add_package("QPRO", "Quattro Pro", 'C', 0, "BORLAND", "DB");
    add_sbs("WORD", "PC1");
    add_sbs("WORD", "PC2");
    add_sbs("DBASE", "PC1");
    add_sbs("QPRO", "LAB");
  }
};

}  // namespace kel::cli::testing
