// The installation tables and forms on a small inventory: packages, systems/users
// and the installations between them, read back from the files and off the
// screen. Both tables put their rows in the same screen columns.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maintenance/installation_tables.h"
#include "maintenance/maintenance_fixture.h"

namespace kel::maintenance::testing {

// The installation tables on the screen.
constexpr int kFirstListRow = 9, kListRows = 8;
constexpr int kBarCol = 20, kDescriptionCol = 21, kIdCol = 52;
constexpr screen::Attr kBarColour = 0x07;

struct Row {
  std::string description, id;
  bool operator==(const Row&) const = default;
  friend void PrintTo(const Row& r, std::ostream* os) { *os << '"' << r.description << "\" " << r.id; }
};

inline std::vector<Row> table_rows(const screen::Grid& g) {
  std::vector<Row> rows;
  for (int r = 0; r < kListRows; ++r) {
    Row row{text_at(g, kFirstListRow + r, kDescriptionCol, 30), text_at(g, kFirstListRow + r, kIdCol, 8)};
    if (!row.id.empty()) rows.push_back(row);
  }
  return rows;
}
inline std::vector<std::string> table_ids(const screen::Grid& g) {
  std::vector<std::string> ids;
  for (const Row& r : table_rows(g)) ids.push_back(r.id);
  return ids;
}
// The list row (from 1) under the bar, 0 when no row has it.
inline int table_bar(const screen::Grid& g) {
  for (int r = 1; r <= kListRows; ++r)
    if (g.at(kFirstListRow + r - 1, kBarCol).attr == kBarColour) return r;
  return 0;
}

class InstallationTest : public MaintenanceTest {
 protected:
  static void add_system(std::string_view id, std::string_view description) {
    data::use_file().clear();
    data::USE.SYSTEMID = id;
    data::USE.DESCRIPTION = description;
    data::use_file().add();
    ASSERT_EQ(records::errorcode(), 0) << id;
  }
  static void add_package(std::string_view nickname, std::string_view product) {
    data::reg_file().clear();
    data::REG.NICKNAME = nickname;
    data::REG.PRODUCT = product;
    data::reg_file().add();
    ASSERT_EQ(records::errorcode(), 0) << nickname;
  }
  static void install(std::string_view software, std::string_view system) {
    data::sbs_file().clear();
    data::SBS.SOFTWARE = software;
    data::SBS.SYSTEMID = system;
    data::sbs_file().add();
    ASSERT_EQ(records::errorcode(), 0) << software << " on " << system;
  }
  // Every installation as (software, system id).
  static std::set<std::pair<std::string, std::string>> installations() {
    std::set<std::pair<std::string, std::string>> all;
    data::sbs_file().set_file();
    for (data::sbs_file().next(); records::errorcode() == 0; data::sbs_file().next())
      all.emplace(data::SBS.SOFTWARE.trimmed(), data::SBS.SYSTEMID.trimmed());
    return all;
  }

  // The tables as the forms' F2 calls them: with the owner in its buffer and the
  // form's mode in ACTION_CODE.
  bool open_software(std::string_view nickname, int16_t action = 2) {
    data::REG.NICKNAME = nickname;
    data::ACTION_CODE = action;
    return run(SWSBST2);
  }
  bool open_system(std::string_view id, int16_t action = 2) {
    data::USE.SYSTEMID = id;
    data::ACTION_CODE = action;
    return run(SWSBST1);
  }
};

}  // namespace kel::maintenance::testing
