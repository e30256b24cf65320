// Each case runs in a fresh temporary directory with the five data files created
// empty, on a headless terminal that keeps the screen as it was at every wait for a
// key (windows close while a run unwinds, so that is the screen the user saw).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "maintenance/browse_table.h"
#include "services/records/error_state.h"
#include "services/screen/grid.h"
#include "support/headless_test.h"
#include "support/recording_terminal.h"

namespace kel::maintenance::testing {

class RecordingTerminal : public test_support::RecordingTerminal {
 public:
  std::vector<BrowseReads> reads;  // the tables' reads so far, at each wait
  // Something that happens while the program waits for its n-th key (from 1).
  std::map<int, std::function<void()>> actions;

 private:
  void at_wait(int n) override {
    reads.push_back(browse_reads());
    if (auto action = actions.find(n); action != actions.end()) action->second();
  }
};

class MaintenanceTest : public test_support::HeadlessTest<RecordingTerminal> {
 protected:
  using Headless = test_support::HeadlessTest<RecordingTerminal>;

  void SetUp() override {
    Headless::SetUp();
    reset_browse_reads();
    for (records::IndexedFile* f : {&data::cat_file(), &data::pub_file(), &data::reg_file(), &data::use_file(),
                                    &data::sbs_file()}) {
      f->create();
      ASSERT_EQ(records::errorcode(), 0);
    }
  }

  // Runs a procedure until it returns or waits for a key the script does not have.
  // True when it returned.
  bool run(const std::function<void()>& procedure) {
    const Outcome outcome = Headless::run(procedure);
    if (outcome.exit_code) ADD_FAILURE() << "the program ended with " << *outcome.exit_code;
    return !outcome.waiting && !outcome.exit_code;
  }

  static void add_category(std::string_view code, std::string_view description) {
    data::cat_file().clear();
    data::CAT.CATEGORY = code;
    data::CAT.DESCRIPTION = description;
    data::cat_file().add();
    ASSERT_EQ(records::errorcode(), 0) << code;
  }
  static void add_publisher(std::string_view nickname, std::string_view name) {
    data::pub_file().clear();
    data::PUB.NICKNAME = nickname;
    data::PUB.FULLNAME = name;
    data::pub_file().add();
    ASSERT_EQ(records::errorcode(), 0) << nickname;
  }
  // The description of the category `code`, or nullopt when there is none.
  static std::optional<std::string> category(std::string_view code) {
    data::CAT.CATEGORY = code;
    data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
    if (records::errorcode() != 0) return std::nullopt;
    return std::string(data::CAT.DESCRIPTION.trimmed());
  }
  static void install(std::string_view software, std::string_view system) {
    data::SBS.SOFTWARE = software;
    data::SBS.SYSTEMID = system;
    data::sbs_file().add();
    ASSERT_EQ(records::errorcode(), 0) << software << " on " << system;
  }
  // software:system of every installation, in key order.
  static std::vector<std::string> installations() {
    std::vector<std::string> all;
    data::sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
    for (data::sbs_file().next(); records::errorcode() == 0; data::sbs_file().next())
      all.push_back(std::string(data::SBS.SOFTWARE.trimmed()) + ":" + std::string(data::SBS.SYSTEMID.trimmed()));
    return all;
  }
  // Every category in key order: code to description.
  static std::map<std::string, std::string> categories() {
    std::map<std::string, std::string> all;
    data::cat_file().set(data::CAT_KEY::BY_CATEGORY);
    for (data::cat_file().next(); records::errorcode() == 0; data::cat_file().next())
      all[std::string(data::CAT.CATEGORY.trimmed())] = std::string(data::CAT.DESCRIPTION.trimmed());
    return all;
  }
  // Reads the category `code` into the buffer and makes it the current record, as
  // a caller does before a change, delete or inquiry.
  static void read_category(std::string_view code) {
    data::CAT.CATEGORY = code;
    data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
    ASSERT_EQ(records::errorcode(), 0) << code;
  }
};

// Key codes and texts (each character a key) laid end to end.
inline std::vector<int> keys_of(std::initializer_list<std::variant<int, std::string_view>> parts) {
  std::vector<int> keys;
  for (const auto& part : parts) {
    if (const int* k = std::get_if<int>(&part)) {
      keys.push_back(*k);
    } else {
      for (char ch : std::get<std::string_view>(part)) keys.push_back(ch);
    }
  }
  return keys;
}

// Text of a screen row from `col`, `len` characters, trailing blanks removed.
inline std::string text_at(const screen::Grid& grid, int row, int col, int len) {
  return std::string(rtrim(grid.text(row, col, len)));
}

}  // namespace kel::maintenance::testing
